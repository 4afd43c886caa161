// What the news feed and the online-album component exchange: the
// component's news interface, the program's three callbacks it asks, and
// the fixed records of a delivered message and of the program's product.
#pragma once

#include "gui/newsfeed/NewsFeedItems.h"
#include "platform/com/Com.h"

#include <cstddef>
#include <cstdint>

namespace zqkeb::news {

#pragma pack(push, 1)

// A FILETIME (100 ns since 1601, UTC), or a relative date: a base (1 the
// reference date, 2 the start) and a number of days.
union NewsItemDate {
    uint64_t fileTime;
    struct {
        int32_t base;
        int32_t days;
    } relative;
};

constexpr int32_t NEWS_DATE_RELATIVE = 1, NEWS_DATE_ABSOLUTE = 2;
constexpr int32_t NEWS_BASE_REFERENCE_DATE = 1, NEWS_BASE_START = 2;

// One message of a delivery; the caller zeroes it and sets its size.
struct NewsItemRecord {
    uint32_t size;
    int32_t kind; // 1 sale, 2 workshop, 3 update
    int32_t linkKind;
    int32_t startForm;
    NewsItemDate start;
    int32_t endForm;
    NewsItemDate end;
    char title[256];
    char text[1024];
    char link[2048];
    int32_t id;
    int32_t reserved1;
    char caption[256];
    const char* markup; // the component's, valid until its next request; may be null
    int32_t reserved2;
};

struct NewsFeedProductInfo {
    char productNumber[128];
    int32_t major, minor, build, revision;
};

#pragma pack(pop)

static_assert(offsetof(NewsItemRecord, title) == 36 && offsetof(NewsItemRecord, id) == 3364);
static_assert(offsetof(NewsItemRecord, markup) == 3628 && sizeof(NewsItemRecord) == 3640);
static_assert(sizeof(NewsFeedProductInfo) == 144);

// Message kinds of a record.
constexpr int32_t NEWS_KIND_SALE = 1, NEWS_KIND_WORKSHOP = 2, NEWS_KIND_UPDATE = 3;
// Bits of Request's word.
constexpr uint32_t NEWS_REQUEST_NOT_BY_USER = 0x1, NEWS_REQUEST_FULL = 0x2;
// Bit of OnNewsItems's flags: the messages were read from the service.
constexpr uint32_t NEWS_DELIVERY_RECEIVED = 0x1;

inline constexpr IID IID_IZqKEBNewsFeed = {
    0xD46B20C7, 0xD855, 0x43BF, {0xAA, 0xA8, 0x13, 0xE5, 0x8E, 0x06, 0x4E, 0xB1}};
inline constexpr IID IID_IZqKEBCB_NewsFeedListener = {
    0x745543A0, 0xC96C, 0x4DE6, {0x86, 0xFE, 0xDF, 0x54, 0xAD, 0xBF, 0x2E, 0xA4}};
inline constexpr IID IID_IZqKEBCB_GetProductInfo = {
    0x40441B95, 0x1F6B, 0x487D, {0x94, 0x87, 0x88, 0x67, 0x6B, 0x97, 0x93, 0xDC}};
inline constexpr IID IID_IZqKEBCB_ApplicationInfo = {
    0x98A39FD9, 0xF39C, 0x49AA, {0x8C, 0x4E, 0x31, 0x55, 0xFA, 0xF3, 0x30, 0x6C}};

class IZqKEBCB_NewsFeedListener : public IUnknown {
public:
    // A delivery of `count` messages, read with GetFirstItem and GetNextItem.
    virtual HRESULT OnNewsItems(int32_t count, uint32_t flags) = 0;

protected:
    ~IZqKEBCB_NewsFeedListener() = default;
};

class IZqKEBCB_GetProductInfo : public IUnknown {
public:
    // 0 with the product number written, 1 without one.
    virtual int32_t GetProductInfo(NewsFeedProductInfo* info) = 0;

protected:
    ~IZqKEBCB_GetProductInfo() = default;
};

class IZqKEBCB_ApplicationInfo : public IUnknown {
public:
    virtual HRESULT GetApplicationInfo(NewsFeedAppInfo* info) = 0;

protected:
    ~IZqKEBCB_ApplicationInfo() = default;
};

// The component's news interface, called on the program's user-interface
// thread; the delivery (OnNewsItems) comes back on that thread.
class IZqKEBNewsFeed : public IUnknown {
public:
    virtual HRESULT Register(IZqKEBCB_NewsFeedListener* listener, const char* feedAddress, int32_t flag) = 0;
    virtual HRESULT Request(uint32_t word) = 0;
    virtual HRESULT GetFirstText(char* buffer, uint32_t size) = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT GetFirstItem(NewsItemRecord* record) = 0;
    virtual HRESULT GetNextItem(NewsItemRecord* record) = 0;
    virtual HRESULT GetSecondText(char* buffer, uint32_t size) = 0;

protected:
    ~IZqKEBNewsFeed() = default;
};

} // namespace zqkeb::news
