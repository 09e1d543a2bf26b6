/*
 * Keeps a page index over a list of known length and derives each page's first entry and entry
 * count from it. The page size is kept positive, so no division is by zero.
 */
#include "archive/browser/ListPaging.h"

#include <algorithm>

namespace tolmar::archive {

void ListPaging::Reset(int total) {
  m_total = std::max(0, total);
  m_page = 0;
}

void ListPaging::SetTotal(int total) {
  m_total = std::max(0, total);
  Clamp();
}

int ListPaging::PageCount() const {
  // Ceiling division: 2500 entries at 1000 per page give 3 pages, the last holding 500; zero
  // entries still give one page.
  return m_total == 0 ? 1 : (m_total + m_pageSize - 1) / m_pageSize;
}

int ListPaging::Count() const { return std::clamp(m_total - First(), 0, m_pageSize); }

bool ListPaging::NextPage() {
  if (!CanGoForward()) return false;
  ++m_page;
  return true;
}

bool ListPaging::PreviousPage() {
  if (!CanGoBack()) return false;
  --m_page;
  return true;
}

bool ListPaging::FirstPage() {
  if (m_page == 0) return false;
  m_page = 0;
  return true;
}

bool ListPaging::LastPage() {
  const int last = PageCount() - 1;
  if (m_page == last) return false;
  m_page = last;
  return true;
}

bool ListPaging::ShowEntry(int index) {
  if (index < 0 || index >= m_total) return false;
  m_page = index / m_pageSize;
  return true;
}

void ListPaging::Clamp() { m_page = std::clamp(m_page, 0, PageCount() - 1); }

}  // namespace tolmar::archive
