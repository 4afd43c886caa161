// A title object of the titles' tests: an object whose sample's media is a
// title, with a fresh title record.
#pragma once

#include "model/ObjectExtras.h"
#include "model/records/ModelRecords.h"

struct TitleObject {
    SampleInfo sample{};
    PlayListEntry object{};

    TitleObject()
    {
        sample.si_MediaFlags = MF_TITLE;
        object.ple_SI = &sample;
        (void)CreateTitleData(&object);
    }
    ~TitleObject() { FreeTitleData(&object); }
    TitleObject(const TitleObject&) = delete;
    TitleObject& operator=(const TitleObject&) = delete;
    TitleData* Record() const { return GetTitleData(&object); }
};
