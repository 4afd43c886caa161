/*
 * Checks the two exception families and the scoped critical section lock. The CInfoException tests
 * cover result codes, text ownership and trace lines, which are read back from a captured global
 * log. The CWinApiErrException tests follow an error from construction through the shared history
 * into the message box, with a headless sink standing in for the user. The lock test uses a second
 * thread to see who holds a section.
 */
#include "tests/support/GlobalLogCapture.h"

#include "core/AutoCriticalSection.h"
#include "core/HeadlessUiSink.h"
#include "core/InfoException.h"
#include "core/WinApiErrException.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using tev::test::GlobalLogCapture;

TEST(InfoExceptionTest, ResultIsNeverASuccessCode)
{
    // A failure HRESULT has its top bit set and is negative as a signed number. Zero and positive
    // codes would read as success, so GetResult turns them into E_FAIL; 0x7FFFFFFF is the largest
    // such value.
    struct Case {
        HRESULT code;
        HRESULT result;
    } cases[] = {
        {E_OUTOFMEMORY, E_OUTOFMEMORY}, {E_INVALIDARG, E_INVALIDARG}, {0, E_FAIL}, {1, E_FAIL}, {0x7FFFFFFF, E_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CInfoException(c.code).GetResult(), c.result) << std::hex << c.code;
    EXPECT_EQ(CInfoException().GetCode(), 0);
    EXPECT_EQ(CInfoException().GetText(), nullptr);
}

TEST(InfoExceptionTest, TextsAreOwnedCopies)
{
    std::string source = "disk full";
    CInfoException a(E_FAIL, source.c_str());
    // Changing the source after construction shows whether the exception kept a pointer or made
    // its own copy.
    source[0] = 'X';
    EXPECT_STREQ(a.GetText(), "disk full");

    CInfoException b(a);
    CInfoException c(E_ABORT);
    c = b;
    // Assigning from an exception without text must drop the old text of a, while b and c, copied
    // earlier, keep theirs.
    a = CInfoException(E_POINTER);
    EXPECT_EQ(a.GetText(), nullptr);
    EXPECT_STREQ(b.GetText(), "disk full");
    EXPECT_STREQ(c.GetText(), "disk full");
    EXPECT_EQ(c.GetCode(), E_FAIL);
    // Equal texts at different addresses: each object owns its buffer, so destroying one cannot
    // leave the other with a dangling pointer.
    EXPECT_NE(b.GetText(), c.GetText());

    // The unsigned argument selects the constructor taking a string id. An id with no string
    // behind it gives a null text, not an empty one.
    EXPECT_STREQ(CInfoException(E_FAIL, 61472u).GetText(), "Nessun messaggio di errore è disponibile.");
    EXPECT_EQ(CInfoException(E_FAIL, 65000u).GetText(), nullptr);
}

TEST(InfoExceptionTest, TraceLinesAndTheThrowingConvention)
{
    GlobalLogCapture log;
    CInfoException(E_FAIL).Trace(5);
    CInfoException(E_OUTOFMEMORY, "no memory").Trace(5, "%s failed!", "CExporterSettingsBackup::Store");
    CInfoException(E_ABORT).Trace(5, "100% done"); // no arguments: used as it stands
    // An empty prefix replaces the default "CInfoException::" one, so the line starts with ":
    // Result=". The unknown id leaves no text, so the Info part is missing as well.
    CInfoException(E_FAIL, 65000u).Trace(5, "");
    HRESULT caught = S_OK;
    try {
        THROW_INFO_EXCEPTION(E_INVALIDARG);
    } catch (CInfoException& e) {
        caught = e.GetResult();
    }
    EXPECT_EQ(caught, E_INVALIDARG);
    // Serves as an end mark: once it shows up in the capture, the lines logged before it can be
    // checked.
    LogPrintf(5, "end of test");
    ASSERT_TRUE(log.WaitFor("end of test"));
    std::string text = log.Text();
    EXPECT_NE(text.find("CInfoException::Result=0x80004005\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CExporterSettingsBackup::Store failed!: Result=0x8007000e; Info=\"no memory\"\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("100% done: Result=0x80004004\r\n"), std::string::npos) << text;
    // The blank before "Result" keeps this from matching the default prefix line, and the other
    // traces carry different codes, so only the empty prefix trace can satisfy it.
    EXPECT_NE(text.find(": Result=0x80004005\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ExceptionTest.cpp("), std::string::npos) << text;
    EXPECT_NE(text.find("): CInfoException created/thrown: 0x80070057"), std::string::npos) << text;
}

TEST(WinApiErrExceptionTest, BuildsFromTextOrStringIdAndKeepsTheFileName)
{
    // The history is shared by the whole process and may already hold entries from earlier tests,
    // so only what is added after this snapshot is compared.
    std::string before = GetWinApiErrorHistory();
    CWinApiErrException a(ERROR_ACCESS_DENIED, 3822u, "C:\\Src\\Online\\ContentPackage.CPP", 42);
    EXPECT_STREQ(a.GetText(),
                 "Richiesta di allocazione memoria non riuscita.È possibile che non ci sia memoria "
                 "disponibile o che si sia verificato un errore interno.");
    // The source file is reduced to its last path component in lower case, with backslash and
    // slash both accepted as separators.
    EXPECT_STREQ(a.GetSourceFile(), "contentpackage.cpp");
    EXPECT_EQ(a.GetLine(), 42);
    EXPECT_EQ(a.GetMessageId(), 4384u);
    // A string id may also arrive in the text argument.
    CWinApiErrException b(5, reinterpret_cast<const char*>(uintptr_t{61472}), "/src/online/Xml.Cpp", 7);
    EXPECT_STREQ(b.GetText(), "Nessun messaggio di errore è disponibile.");
    EXPECT_STREQ(b.GetSourceFile(), "xml.cpp");

    // The letter takes two bytes in UTF-8. A cut at 511 bytes would keep only its first half, so
    // the text must end one byte earlier, at 510.
    std::string longText(600, 'x');
    longText.replace(510, 2, "é"); // bytes 510 and 511: the cut would split it
    // A null source file is allowed and appears in the history as an empty name between the
    // commas.
    CWinApiErrException c(0, longText.c_str(), nullptr, 0);
    EXPECT_EQ(std::strlen(c.GetText()), 510u);

    std::string history = GetWinApiErrorHistory();
    // A search from the end limited to position 0 is a prefix test: the old history must still
    // stand unchanged at the front.
    ASSERT_EQ(history.rfind(before, 0), 0u);
    EXPECT_EQ(history.substr(before.size()),
              "\t0x00000005, contentpackage.cpp, 42\r\n\t0x00000005, xml.cpp, 7\r\n\t0x00000000, , 0\r\n");
}

TEST(WinApiErrExceptionTest, MessageAndReportGoToTheUser)
{
    HeadlessUiSink sink;
    // Sends message boxes to the sink for the rest of the test, so that nothing waits for a real
    // user.
    UiSinkScope scope(sink);
    CWinApiErrException e(ERROR_ACCESS_DENIED, "Loading the package", "pkg.cpp", 9);
    char message[1024];
    ASSERT_TRUE(e.GetErrorMessage(message, sizeof message));
    std::string text = message;
    EXPECT_EQ(text.rfind("Si è verificato un errore.\r\n\r\nAccess is denied.\r\n\r\nLoading the package\r\n\r\n"
                         "Cronologia degli errori:\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\t0x00000005, pkg.cpp, 9\r\n"), std::string::npos);
    char tiny[8];
    e.GetErrorMessage(tiny, sizeof tiny);
    // "Si " takes three bytes, the accented letter two and " v" two. The cut text stays terminated
    // within the eight bytes.
    EXPECT_STREQ(tiny, "Si \xc3\xa8 v"); // 7 bytes and the terminator

    sink.QueueAnswer(IDCANCEL);
    EXPECT_EQ(e.ReportError(MB_OKCANCEL), IDCANCEL);
    // A formatter that fails makes ReportError fall back to a fixed text. No answer is queued for
    // this box, and the result is 1, which is IDOK.
    e.m_formatter = [](CWinApiErrException&, LPSTR, UINT, UINT*) -> BOOL { return FALSE; };
    EXPECT_EQ(e.ReportError(MB_OK, 0), 1);
    auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].type, MB_OKCANCEL);
    EXPECT_NE(boxes[0].text.find("Access is denied."), std::string::npos);
    EXPECT_EQ(boxes[1].text, "Nessun messaggio di errore è disponibile.");
}

TEST(WinApiErrExceptionTest, ThrownAsPointerAndClassesCreatable)
{
    CWinApiErrException* caught = nullptr;
    try {
        ThrowWinApiError(0x80004005u, "xml parse", "a.cpp", 1);
    } catch (CException* e) {
        // The exception is thrown as a pointer and caught through its base class, so the cast
        // confirms the real type. The handler must release it with Delete; afterwards the pointer
        // is only compared with null, which proves that the handler ran.
        caught = dynamic_cast<CWinApiErrException*>(e);
        ASSERT_NE(caught, nullptr);
        EXPECT_TRUE(e->IsKindOf(&CException::classCException));
        EXPECT_EQ(caught->GetCode(), 0x80004005u);
        e->Delete();
    }
    EXPECT_NE(caught, nullptr);

    // These classes can be created by name through their runtime class, and the caller owns the
    // object. The last check shows that CWinApiErrException has no such creation and yields null.
    for (const CRuntimeClass* rc :
         {&CIndexOutOfRangeException::classCIndexOutOfRangeException, &CUnknownException::classCUnknownException}) {
        CObject* object = rc->CreateObject();
        ASSERT_NE(object, nullptr) << rc->m_lpszClassName;
        EXPECT_EQ(object->GetRuntimeClass(), rc);
        EXPECT_TRUE(object->IsKindOf(&CException::classCException));
        delete object;
    }
    EXPECT_EQ(CWinApiErrException::classCWinApiErrException.CreateObject(), nullptr);
}

namespace {
// Whether another thread can take the section right now.
bool FreeForOthers(CRITICAL_SECTION* cs)
{
    // The attempt needs its own thread because a critical section is recursive: the owning thread
    // would succeed even while holding it. The join makes sure the result is written before it is
    // returned.
    bool entered = false;
    std::thread([&] {
        entered = TryEnterCriticalSection(cs);
        if (entered)
            LeaveCriticalSection(cs);
    }).join();
    return entered;
}
} // namespace

TEST(AutoCriticalSectionTest, HoldsWhatItLockedAndReleasesOnce)
{
    CRITICAL_SECTION a, b;
    InitializeCriticalSection(&a);
    InitializeCriticalSection(&b);
    {
        // A second argument of 0 attaches the section without entering it; the one-argument form
        // used further down locks at once.
        CAutoCriticalSection lock(&a, 0);
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(FreeForOthers(&a));
        lock.Lock();
        lock.Lock(); // entered only once
        EXPECT_FALSE(FreeForOthers(&a));
        // A single Unlock is enough after two Lock calls, because the second one did not enter the
        // section again.
        lock.Unlock();
        EXPECT_TRUE(FreeForOthers(&a));

        lock.Lock();
        lock.Attach(&b, 1); // leaves a, takes b
        EXPECT_TRUE(FreeForOthers(&a));
        EXPECT_FALSE(FreeForOthers(&b));
        {
            CAutoCriticalSection nested(&b); // recursive on the same thread
            EXPECT_TRUE(nested.IsLocked());
        }
        // The nested lock gave back only its own entry, so the outer one still keeps other threads
        // out.
        EXPECT_FALSE(FreeForOthers(&b));
    }
    // Leaving the block ran the destructor, which released b, the section attached last.
    EXPECT_TRUE(FreeForOthers(&b));
    CAutoCriticalSection none(nullptr);
    // Without a section, locking does nothing and the lock does not claim to be held.
    none.Lock();
    EXPECT_FALSE(none.IsLocked());
    DeleteCriticalSection(&a);
    DeleteCriticalSection(&b);
}
