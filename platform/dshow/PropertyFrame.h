// Property pages and the frame that shows them. A filter (or a pin) names
// the classes of its pages (ISpecifyPropertyPages); each page is an object
// made by class id that draws its controls into a window of the frame and
// changes the objects it was given when applied. OleCreatePropertyFrame
// shows the pages modally in one frame with a tab for each page title and
// the buttons OK, Cancel and Apply; Apply is enabled while a page reports
// changes, OK applies them and closes, Cancel and the close box close.
#pragma once

#include "platform/com/RefCounted.h"
#include "platform/com/Variant.h"
#include "platform/dshow/DShow.h"
#include "platform/win32/Geometry.h"

#include <string>
#include <vector>

// clang-format off
inline constexpr IID IID_IPropertyPage = {0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IPropertyPageSite = {0xB196B28C, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
// clang-format on

constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1, PROPPAGESTATUS_VALIDATE = 0x2;

struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle; // task memory, the caller frees it
    SIZE size;         // of the page's area
};

// The frame's side of one page.
class IPropertyPageSite : public IUnknown {
public:
    virtual HRESULT OnStatusChange(DWORD flags) = 0;
    virtual HRESULT GetLocaleID(DWORD* locale) = 0;

protected:
    ~IPropertyPageSite() = default;
};

class IPropertyPage : public IUnknown {
public:
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    // The page's window inside parent at rect (parent client coordinates).
    virtual HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // The objects the page changes (none: it lets them go).
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    virtual HRESULT Show(UINT command) = 0;
    virtual HRESULT Move(const RECT* rect) = 0;
    // S_OK when it holds changes not yet applied, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;

protected:
    ~IPropertyPage() = default;
};

// Shows the pages for the objects in a frame at (x, y) of the owner's
// client area, titled caption, until it is closed; the owner is disabled
// meanwhile. E_INVALIDARG without pages or objects; a page class that
// cannot be made is left out, and without any page nothing is shown
// (E_FAIL). S_OK once the frame closed.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount, IUnknown** objects,
                               ULONG pageCount, const CLSID* pages, DWORD locale, DWORD reserved, void* reserved2);

// The pages the object names (ISpecifyPropertyPages) in a frame for that
// object alone; the query's failure when it names none.
HRESULT ShowObjectPropertyPages(IUnknown* object, HWND owner, UINT x, UINT y, const std::string& caption);

// A page built of the layer's standard controls: its window is made on
// Activate and holds the controls CreateControls makes; a control's
// WM_COMMAND reaches OnCommand. SetDirty tells the frame of changes.
class CPropertyPageBase : public RefCounted<IPropertyPage> {
public:
    CPropertyPageBase(std::string title, SIZE size) : m_title(std::move(title)), m_size(size) {}
    ~CPropertyPageBase() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;

    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(HWND parent, const RECT* rect, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(UINT command) override;
    HRESULT Move(const RECT* rect) override;
    HRESULT IsPageDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Apply() override;

protected:
    // The page's object of that interface, with a reference (null: none).
    template <class T>
    T* ObjectAs(REFIID iid) const
    {
        T* found = nullptr;
        for (IUnknown* object : m_objects)
            if (object && SUCCEEDED(object->QueryInterface(iid, reinterpret_cast<void**>(&found))) && found)
                return found;
        return nullptr;
    }
    virtual void CreateControls(HWND page) = 0;
    virtual void OnCommand(int id, int notification) = 0;
    // The changes into the objects.
    virtual HRESULT ApplyChanges() = 0;
    void SetDirty(bool dirty);
    // A child control of the page in the page's font.
    HWND AddControl(const char* kind, const char* text, DWORD style, int x, int y, int width, int height, int id);
    HWND Window() const { return m_window; }

private:
    static LRESULT CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void ReleaseObjects();

    std::string m_title;
    SIZE m_size;
    IPropertyPageSite* m_site = nullptr;
    std::vector<IUnknown*> m_objects;
    HWND m_window = nullptr;
    bool m_dirty = false;
};
