// The storyboard's slide skin: the slide pictures of Bitmaps/Default, the
// places of a slide's buttons and texts (section ARRANGEMENT_OBJECT), the
// transition tiles, and the arranger's transition markers. The main frame
// owns the pictures; the views read them through their skin records.
#pragma once

#include "pictures/DIB.h"

#include <memory>
#include <string>
#include <vector>

class StoryboardSkinPictures {
public:
    StoryboardSkinPictures() = default;
    ~StoryboardSkinPictures() { Free(); }
    StoryboardSkinPictures(const StoryboardSkinPictures&) = delete;
    StoryboardSkinPictures& operator=(const StoryboardSkinPictures&) = delete;

    // The whole chain of pictures and keys; true only when it is complete.
    // The still set is optional and kept only whole.
    bool Load();
    // The arranger's two transition markers; true when both loaded.
    bool LoadTransitionMarkers();
    // The views' records back to their initial values.
    void Clear();
    // Every picture released and the records cleared.
    void Free();

    // The cached picture of a named transition: the first cached name that
    // begins with the asked one (in any case), else "prefix" + name loaded,
    // else the fallback.
    const CDIB* TransitionPicture(const std::string& name, const char* prefix, const CDIB* fallback);
    // The skin's picture that stands for an object's picture not there yet,
    // loaded on its first use; null when the skin has none.
    const CDIB* PlaceHolderIcon();

private:
    struct CachedPicture {
        std::string prefix;
        std::string name;
        std::unique_ptr<CDIB> owned;
        const CDIB* picture = nullptr;
    };
    void Publish();

    // Slide, selected, mouse, still, still selected, still mouse, selected
    // mouse, still selected mouse, drag slide, transition tile.
    std::unique_ptr<CDIB> m_slides[10];
    std::unique_ptr<CDIB> m_arrangerDefault;
    std::unique_ptr<CDIB> m_arrangerSmall;
    std::vector<CachedPicture> m_transitions;
    std::unique_ptr<CDIB> m_placeHolderIcon;
    bool m_placeHolderIconRead = false;
};

// A picture of Bitmaps/Default by name (the active skin's copy first).
std::unique_ptr<CDIB> LoadDefaultSkinPicture(const std::string& name);

// The skin's picture of a storyboard slide that the project frames keep as
// their lowest height: its height, read once per run (0 without it).
int GetSlidePictureHeight();
