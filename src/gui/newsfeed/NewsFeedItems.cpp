#include "gui/newsfeed/NewsFeedItems.h"

#include <algorithm>
#include <cstring>

NewsTime CZQ_NewsFeedItem::GetStart(NewsTime* start) const
{
    if (start)
        *start = m_start;
    return m_start;
}

NewsTime CZQ_NewsFeedItem::GetEnd(NewsTime* end) const
{
    if (end)
        *end = m_end;
    return m_end;
}

CZQ_NewsFeedItemsCollection::CZQ_NewsFeedItemsCollection() : m_body(std::make_shared<Body>()) {}

bool CZQ_NewsFeedItemsCollection::Add(INewsFeedItem* item)
{
    if (!item)
        return false;
    m_body->items.emplace_back(item);
    return true;
}

INewsFeedItem* CZQ_NewsFeedItemsCollection::GetAt(uint32_t index) const
{
    return index < m_body->items.size() ? m_body->items[index].get() : nullptr;
}

INewsFeedItem* CZQ_NewsFeedItemsCollection::FindById(int32_t id) const
{
    for (const auto& item : m_body->items)
        if (item->GetId() == id)
            return item.get();
    return nullptr;
}

bool CZQ_NewsFeedItemsCollection::GetFirst(INewsFeedItem** item)
{
    if (m_body->items.empty())
        return false;
    m_body->cursor = 0;
    *item = m_body->items.front().get();
    return true;
}

bool CZQ_NewsFeedItemsCollection::GetNext(INewsFeedItem** item)
{
    if (m_body->items.empty() || m_body->cursor + 1 >= m_body->items.size())
        return false;
    *item = m_body->items[++m_body->cursor].get();
    return true;
}

uint32_t CZQ_NewsFeedItemsCollection::GetCount() const { return static_cast<uint32_t>(m_body->items.size()); }

void CZQ_NewsFeedItemsCollection::Clear() { m_body->items.clear(); }

void CZQ_NewsFeedItemsCollection::Sort(const int32_t& mode)
{
    const auto start = [](const INewsFeedItem& item) { return item.GetStart(nullptr); };
    const auto before = [&](const std::unique_ptr<INewsFeedItem>& x, const std::unique_ptr<INewsFeedItem>& y) {
        if (!x || !y)
            return false;
        if (mode == NEWS_SORT_BY_TITLE) {
            const std::string a = x->GetTitle(), b = y->GetTitle();
            const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
            return order != 0 ? order < 0 : a.size() < b.size();
        }
        if (mode == NEWS_SORT_BY_START_AND_CATEGORY && start(*x) == start(*y))
            return x->GetCategory() > y->GetCategory();
        return start(*x) > start(*y);
    };
    std::sort(m_body->items.begin(), m_body->items.end(), before);
}

INewsFeedItem* CZQ_NewsFeedItemsCollection::FindFirstUnread(const int32_t& category) const
{
    for (const auto& item : m_body->items)
        if (item->GetCategory() == category && !item->IsRead())
            return item.get();
    return nullptr;
}

bool CZQ_NewsFeedItemsCollection::MarkFirstUnreadRead(int32_t, const int32_t& category)
{
    INewsFeedItem* item = FindFirstUnread(category);
    if (!item)
        return false;
    item->SetRead(true);
    return true;
}

void TakeNewsItemStates(INewsFeedItemsCollection& collection, NewsFeedItemStates* states)
{
    states->clear();
    for (uint32_t i = 0; i < collection.GetCount(); ++i) {
        const INewsFeedItem* item = collection.GetAt(i);
        states->emplace_back(item->GetId(), static_cast<int32_t>(item->GetState()));
    }
}

void RestoreNewsItemStates(const NewsFeedItemStates& states, const INewsFeedItemsCollection& collection)
{
    for (const auto& [id, state] : states)
        if (INewsFeedItem* item = collection.FindById(id))
            item->SetState(static_cast<uint32_t>(state));
}
