#pragma once

namespace tolmar::archive {

// The list pane shows a long list a page at a time, so that a device with tens
// of thousands of entries fills the views and the thumbnail queue with one
// page only. Pages count from 0; an empty list has one empty page.
class ListPaging {
 public:
  static constexpr int kDefaultPageSize = 1000;

  explicit ListPaging(int pageSize = kDefaultPageSize) { SetPageSize(pageSize); }

  void SetPageSize(int pageSize) {
    m_pageSize = pageSize > 0 ? pageSize : kDefaultPageSize;
    Clamp();
  }
  // A new list: its size, back on the first page.
  void Reset(int total);
  // The same list grew or shrank: the page stays, cut to the last one.
  void SetTotal(int total);

  int PageSize() const { return m_pageSize; }
  int Total() const { return m_total; }
  int Page() const { return m_page; }
  int PageCount() const;
  int First() const { return m_page * m_pageSize; }
  // Entries on the current page.
  int Count() const;

  bool CanGoBack() const { return m_page > 0; }
  bool CanGoForward() const { return m_page + 1 < PageCount(); }
  // False (and nothing changes) at either end.
  bool NextPage();
  bool PreviousPage();
  bool FirstPage();
  bool LastPage();
  // The page that holds an entry index; false when there is no such entry.
  bool ShowEntry(int index);

 private:
  void Clamp();

  int m_pageSize = kDefaultPageSize;
  int m_total = 0;
  int m_page = 0;
};

}  // namespace tolmar::archive
