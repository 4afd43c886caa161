/*
 * Loads the storyboard's slide pictures and their layout keys, owns them, and lends them to the
 * views through shared records. Load and LoadTransitionMarkers fill the members, then Publish
 * copies raw pointers and sizes into the skin, metrics and transition records and installs two
 * callbacks that lead back into this object. Since the records hold bare pointers, they must be
 * emptied or published again whenever a picture is released or replaced. Named transitions and the
 * placeholder icon are loaded only when a view first asks for them.
 */
#include "mainframe/StoryboardSkin.h"

#include "core/SpecialFolders.h"
#include "gui/core/DIB.h"
#include "gui/dialogs/SkinFiles.h"
#include "transport/controls/SkinValues.h"
#include "views/ObjectDrawing.h"
#include "views/SkinPieces.h"
#include "views/TransitionPictures.h"

#include <strings.h>

namespace {

constexpr const char* kObjectSkinSection = "ARRANGEMENT_OBJECT";

// The values index both kSlideNames and m_slides, so a new entry needs its name at the same
// position and a larger m_slides.
enum Slide {
    kSlide,
    kSlideSelected,
    kSlideMouse,
    kStill,
    kStillSelected,
    kStillMouse,
    kSlideSelectedMouse,
    kStillSelectedMouse,
    kDragSlide,
    kTransition,
};

const char* const kSlideNames[] = {"sb_slide",
                                   "sb_slide_selected",
                                   "sb_slide_mouse",
                                   "sb_slide_still",
                                   "sb_slide_still_selected",
                                   "sb_slide_still_mouse",
                                   "sb_slide_selected_mouse",
                                   "sb_slide_still_selected_mouse",
                                   "sb_slide_dragdrop",
                                   "sb_transition_default"};

bool ReadRect(const char* key, RECT* out) { return GetSkinRectWithOffset(kObjectSkinSection, key, out) != 0; }

// The first numbers of a key, stored whenever it is found.
bool ReadPoint(const char* key, POINT* out)
{
    // When the key is missing, *out keeps its earlier value; Load relies on this where it ignores
    // the result for the offsets.
    NumberQuad quad;
    if (!ReadSkinQuad(kObjectSkinSection, key, &quad))
        return false;
    *out = {quad.values[0], quad.values[1]};
    return true;
}

} // namespace

std::unique_ptr<CDIB> LoadDefaultSkinPicture(const std::string& name)
{
    char plain[MAX_PATH];
    const std::string relative = "Bitmaps\\Default\\" + name + ".bmp";
    // A returned length that reaches the buffer's size is taken as a path that did not fit, and
    // the picture counts as missing.
    if (GetProgramFilePath(plain, relative.c_str(), static_cast<int>(sizeof plain)) >= static_cast<int>(sizeof plain))
        return nullptr;
    CZQ_DIB file;
    if (file.LoadFile(GetSkinFilePath(plain).c_str()) <= 0)
        return nullptr;
    auto picture = std::make_unique<CDIB>();
    if (!picture->CreateFromPackedDib(&file.GetHeader()->bmiHeader, file.GetBits()))
        return nullptr;
    return picture;
}

bool StoryboardSkinPictures::Load()
{
    // The arranger's markers stay; they are loaded on their own.
    GetStoryboardSkin() = StoryboardSlideSkin{};
    // Both records are reset before the slides are released below, because the skin record points
    // straight into m_slides.
    GetStoryboardSlideMetrics() = StoryboardSlideMetrics{};
    m_transitions.clear();
    for (auto& slide : m_slides)
        slide.reset();
    bool good = true;
    // The first missing picture of this required set ends the loading of the set and makes the
    // whole result false.
    for (int i : {kSlide, kSlideSelected, kSlideMouse})
        if (good && !(m_slides[i] = LoadDefaultSkinPicture(kSlideNames[i])))
            good = false;
    for (int i : {kStill, kStillSelected, kStillMouse})
        m_slides[i] = LoadDefaultSkinPicture(kSlideNames[i]);
    // One missing still picture drops the other two, so the views find either all three or none.
    if (!m_slides[kStill] || !m_slides[kStillSelected] || !m_slides[kStillMouse])
        for (int i : {kStill, kStillSelected, kStillMouse})
            m_slides[i].reset();
    // These two are optional: a missing one leaves a null pointer and does not change the result.
    for (int i : {kSlideSelectedMouse, kStillSelectedMouse})
        m_slides[i] = LoadDefaultSkinPicture(kSlideNames[i]);

    StoryboardSlideSkin& skin = GetStoryboardSkin();
    StoryboardSlideMetrics& metrics = GetStoryboardSlideMetrics();
    if (good) {
        // places and keys are paired by index. The loop ends at the first missing key, and
        // rectangles read before it stay in the records.
        RECT* const places[] = {&metrics.frame,      &skin.audioButton, &skin.rotateButton, &skin.titleButton,
                                &skin.effectsButton, &skin.text,        &skin.time};
        const char* const keys[] = {"SLIDE_FRAME", "AUDIO_BTN", "ROTATE_BTN", "TITLE_BTN", "FX_BTN", "TEXT", "TIME"};
        for (int i = 0; good && i < 7; ++i)
            good = ReadRect(keys[i], places[i]);
    }
    POINT spacing{};
    if (ReadPoint("SLIDE_SPACING", &spacing))
        metrics.spacing = spacing.x;
    // After an earlier failure the short circuit skips this load, while the offset below is read
    // in either case.
    good = good && (m_slides[kDragSlide] = LoadDefaultSkinPicture(kSlideNames[kDragSlide])) != nullptr;
    ReadPoint("DRAGDROP_OFFSET", &skin.dragOffset);
    // The key ends with a blank.
    good = good && ReadRect("DRAGDROP_SLIDE_FRAME ", &skin.dragFrame);
    if (ReadPoint("SLIDE_SPACING", &spacing))
        metrics.spacing = spacing.x;
    good = good && (m_slides[kTransition] = LoadDefaultSkinPicture(kSlideNames[kTransition])) != nullptr;
    ReadPoint("TRANSITION_OFFSET", &skin.transitionOffset);
    good = good && ReadRect("TRANSITION_TEXT", &skin.transitionText);
    // Published after a failure too, so the records match the pictures that did load; the caller
    // learns of the gap only from the result.
    Publish();
    return good;
}

bool StoryboardSkinPictures::LoadTransitionMarkers()
{
    m_arrangerDefault = LoadDefaultSkinPicture("ar_transition_default");
    m_arrangerSmall = LoadDefaultSkinPicture("ar_transition_small");
    // The assignments above released any earlier markers, so the transition record must get the
    // new pointers at once.
    Publish();
    return m_arrangerDefault && m_arrangerSmall;
}

// Has to run after each change to the slides or markers. A missing picture is published as null,
// and its width or height as 0, so readers must be ready for both.
void StoryboardSkinPictures::Publish()
{
    StoryboardSlideSkin& skin = GetStoryboardSkin();
    skin.slide = m_slides[kSlide].get();
    skin.slideSelected = m_slides[kSlideSelected].get();
    skin.slideMouse = m_slides[kSlideMouse].get();
    skin.slideSelectedMouse = m_slides[kSlideSelectedMouse].get();
    skin.still = m_slides[kStill].get();
    skin.stillSelected = m_slides[kStillSelected].get();
    skin.stillMouse = m_slides[kStillMouse].get();
    skin.stillSelectedMouse = m_slides[kStillSelectedMouse].get();
    skin.dragSlide = m_slides[kDragSlide].get();
    StoryboardSlideMetrics& metrics = GetStoryboardSlideMetrics();
    metrics.slideWidth = skin.slide ? skin.slide->GetWidth() : 0;
    metrics.slideHeight = skin.slide ? skin.slide->GetHeight() : 0;
    metrics.transitionWidth = m_slides[kTransition] ? m_slides[kTransition]->GetWidth() : 0;
    TransitionPictures& transitions = GetTransitionPictures();
    transitions.storyboardDefault = m_slides[kTransition].get();
    transitions.arrangerDefault = m_arrangerDefault.get();
    transitions.arrangerSmall = m_arrangerSmall.get();
    // Both callbacks capture this object: Clear drops this one and Free drops the placeholder's
    // too, which the destructor relies on.
    transitions.named = [this](const std::string& name, const char* prefix, const CDIB* fallback) {
        return TransitionPicture(name, prefix, fallback);
    };
    GetObjectPainters().placeholderIcon = [this] { return PlaceHolderIcon(); };
}

void StoryboardSkinPictures::Clear()
{
    // The slides and markers stay loaded in the members; only the cached named transitions are
    // released here.
    GetStoryboardSkin() = StoryboardSlideSkin{};
    GetStoryboardSlideMetrics() = StoryboardSlideMetrics{};
    TransitionPictures& transitions = GetTransitionPictures();
    transitions.storyboardDefault = nullptr;
    transitions.arrangerDefault = nullptr;
    transitions.arrangerSmall = nullptr;
    transitions.named = nullptr;
    m_transitions.clear();
}

void StoryboardSkinPictures::Free()
{
    // The records are emptied first, so that none of them points to a picture released below.
    Clear();
    for (auto& slide : m_slides)
        slide.reset();
    m_arrangerDefault.reset();
    m_arrangerSmall.reset();
    GetObjectPainters().placeholderIcon = nullptr;
    m_placeHolderIcon.reset();
    m_placeHolderIconRead = false;
}

const CDIB* StoryboardSkinPictures::PlaceHolderIcon()
{
    if (!m_placeHolderIconRead) {
        // Set before the load, so a skin without the icon is searched once and not at each paint.
        m_placeHolderIconRead = true;
        m_placeHolderIcon = LoadDefaultSkinPicture("PlaceHolderIcon");
    }
    return m_placeHolderIcon.get();
}

// The order of requests matters: once "WipeLeft" is cached, asking for "wipe" with the same prefix
// returns it, but a cached "Wipe" does not answer for "WipeLeft", being shorter than the name
// asked for.
const CDIB* StoryboardSkinPictures::TransitionPicture(const std::string& name, const char* prefix, const CDIB* fallback)
{
    // The storyboard's and the arranger's pictures are cached apart.
    for (const CachedPicture& entry : m_transitions)
        if (entry.prefix == prefix && entry.name.size() >= name.size() &&
            strncasecmp(entry.name.c_str(), name.c_str(), name.size()) == 0 && entry.picture)
            return entry.picture;
    CachedPicture entry;
    entry.prefix = prefix;
    entry.name = name;
    entry.owned = LoadDefaultSkinPicture(prefix + name);
    // The fallback is cached like a loaded picture, which spares another search on disk, but it is
    // not owned here and must outlive the entry.
    entry.picture = entry.owned ? entry.owned.get() : fallback;
    m_transitions.push_back(std::move(entry));
    // The pointer survives growth of the vector, since moving an entry leaves its CDIB where it
    // is. It ends with the cache, which Load, Clear and Free empty.
    return m_transitions.back().picture;
}

int GetSlidePictureHeight()
{
    // A skin change after the first call does not alter the height, and a 0 from a failed load is
    // kept as well.
    static const int height = [] {
        const std::unique_ptr<CDIB> slide = LoadDefaultSkinPicture("sb_slide");
        return slide ? slide->GetHeight() : 0;
    }();
    return height;
}
