// Commands whose part of the program is not built yet: their empty service
// entries tell the user so in one line, and a filled entry is called instead.
#include "audio/CaptureServices.h"
#include "core/HeadlessUiSink.h"
#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "listeners/DiscServices.h"
#include "shell/OnlineServices.h"
#include "video/SettingsDialogServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Empties the service entries one after another, runs a command through each and checks that the
// headless sink recorded exactly one box with the Italian notice; a second test fills an entry and
// expects its function to run with no box. The service tables are shared by the whole process, so
// both tests take a ServiceSnapshot before changing an entry and restore it at the end. The sink
// has to be installed by its UiSinkScope before the command runs, because the notice is read back
// from its recorded events.
struct DeadEnd {
    const char* name;
    std::function<void()> call;
};

const std::vector<DeadEnd>& DeadEnds()
{
    // Each lambda fetches its service table when it is called, not when the list is built, so the
    // static list works on whatever the entries hold at that moment. The content service call also
    // checks its answer: an empty entry must return false.
    static const std::vector<DeadEnd> ends{
        {"online link", [] { GetOnlineServices().OpenOnlineServiceLink(6); }},
        {"knowledge base", [] { GetOnlineServices().ShowKnowledgeBase(3); }},
        {"album upload", [] { GetOnlineServices().ExportMovieToAlbum(nullptr, 0, 1, 1, 0, 0); }},
        {"content catalogue", [] { GetOnlineServices().OpenContentCatalogue(nullptr, 1, 1); }},
        {"content service", [] { EXPECT_FALSE(GetOnlineServices().RunContentServiceDialog(nullptr, 1, 308, 6, 1)); }},
        {"disc copy", [] { GetDiscServices().StartDiscCopy(); }},
        {"burning", [] { GetDiscServices().BurnMovieFiles(nullptr); }},
        {"capture", [] { GetCaptureServices().RunCaptureCommand(nullptr, 0, 33405, 0, 0); }},
        {"object properties", [] { GetSettingsDialogServices().ShowObjectProperties(nullptr); }},
    };
    return ends;
}

std::vector<std::string> BoxTexts(const HeadlessUiSink& sink)
{
    std::vector<std::string> texts;
    for (const UiEvent& event : sink.Events(UiEventKind::Box))
        texts.push_back(event.text);
    return texts;
}

} // namespace

TEST(NotAvailableNotice, EveryEmptyDeadEndSaysInOneItalianLineThatItIsNotAvailableYet)
{
    const ServiceSnapshot kept;
    OnlineServices& online = GetOnlineServices();
    online.OpenOnlineServiceLink = nullptr;
    online.ShowKnowledgeBase = nullptr;
    online.ExportMovieToAlbum = nullptr;
    online.OpenContentCatalogue = nullptr;
    online.RunContentServiceDialog = nullptr;
    GetDiscServices().StartDiscCopy = nullptr;
    GetDiscServices().BurnMovieFiles = nullptr;
    GetCaptureServices().RunCaptureCommand = nullptr;
    GetSettingsDialogServices().ShowObjectProperties = nullptr;
    for (const DeadEnd& end : DeadEnds()) {
        // A new sink for each command keeps the boxes of earlier commands out of the comparison.
        HeadlessUiSink sink;
        UiSinkScope scope(sink);
        end.call();
        // Comparing the whole list fails on a missing box and on a second one, not just on a wrong
        // text.
        EXPECT_EQ(BoxTexts(sink), std::vector<std::string>{"Questa funzione non è ancora disponibile."}) << end.name;
    }
    kept.Restore();
}

TEST(NotAvailableNotice, AFilledEntryIsCalledWithoutTheNotice)
{
    const ServiceSnapshot kept;
    static int opened = 0;
    // The variable is static so that the lambda can reach it without a capture; it therefore keeps
    // its value between runs of the test and is set back here.
    opened = 0;
    GetOnlineServices().OpenOnlineServiceLink = [](int kind) { opened = kind; };
    HeadlessUiSink sink;
    UiSinkScope scope(sink);
    GetOnlineServices().OpenOnlineServiceLink(8);
    EXPECT_EQ(opened, 8);
    EXPECT_TRUE(BoxTexts(sink).empty());
    kept.Restore();
}
