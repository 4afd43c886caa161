/*
 * Maps the control class named in a template file to the functions that make and fill its record.
 * The table is constant and a lookup returns a pointer to one of its rows, so the pointer stays
 * valid and the caller frees nothing. A record goes back to the row that made it, because read
 * returns false for a record of another type.
 */
#include "gui/core/TemplateClasses.h"

#include "gui/core/TextControlTemplates.h"

#include <strings.h>

namespace {

// The menu reader takes a key prefix; a template section has none.
bool ReadMenuSection(CZQIniFileReader* reader, const char* section, tagsZQMenuTemplate* record,
                     CZQControlTemplateCacheEntry*)
{
    return ReadMenuTemplate(reader, section, nullptr, record);
}

// The template arguments make the compiler check that a row's reader takes the row's record type.
// A reader without a row here is not reachable by name.
const TemplateClass kClasses[] = {
    TemplateClassRow<tagsZQUniButtonTemplate, ReadUniButtonTemplate>("CZQ_UniButton"),
    TemplateClassRow<tagsZQStaticTemplate, ReadStaticTemplate>("CZQ_Static"),
    TemplateClassRow<tagsZQColorFrameTemplate, ReadColorFrameTemplate>("CZQ_ColorFrame"),
    TemplateClassRow<tagsZQEditTemplate, ReadEditTemplate>("CZQ_Edit"),
    TemplateClassRow<tagsZQFaderTemplate, ReadFaderTemplate>("CZQ_Fader"),
    TemplateClassRow<tagsZQComboBoxTemplate, ReadComboBoxTemplate>("CZQ_ComboBox"),
    TemplateClassRow<tagsZQListBoxTemplate, ReadListBoxTemplate>("CZQ_ListBox"),
    TemplateClassRow<tagsZQPeakMeterTemplate, ReadPeakMeterTemplate>("CZQ_PeakMeterCtrl"),
    TemplateClassRow<tagsZQScrollBarTemplate, ReadScrollBarTemplate>("CZQ_ScrollBar"),
    TemplateClassRow<tagsZQSpinButtonTemplate, ReadSpinButtonTemplate>("CZQ_SpinButtonCtrl"),
    TemplateClassRow<tagsZQRichEditTemplate, ReadRichEditTemplate>("CZQ_RichEditCtrlEx"),
    TemplateClassRow<tagsZQDateTimeTemplate, ReadDateTimeTemplate>("CZQ_DateTimeCtrl"),
    TemplateClassRow<tagsZQFarbTafelTemplate, ReadFarbTafelTemplate>("CZQ_FarbTafelCtrl"),
    TemplateClassRow<tagsZQKnobTemplate, ReadKnobTemplate>("CZQ_Knob"),
    TemplateClassRow<tagsZQMenuTemplate, ReadMenuSection>("CZQ_Menu"),
    TemplateClassRow<tagsZQColorWheelTemplate, ReadColorWheelTemplate>("CZQ_ColorWheel"),
    TemplateClassRow<tagsZQBDLGTemplate, ReadDialogTemplate>("CZQ_BeautyDialog"),
};

} // namespace

const TemplateClass* FindTemplateClass(const char* name)
{
    // A null name fails the test in every row and ends at the null result, so strcasecmp never
    // sees it. "czq_static" finds the CZQ_Static row.
    for (const TemplateClass& c : kClasses)
        if (name && strcasecmp(c.name, name) == 0)
            return &c;
    return nullptr;
}
