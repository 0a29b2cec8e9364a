#pragma once
#include <QString>
#include <optional>

// Result paging: pages count from 1; pageMemory is the page the last forward
// step reached (0 for none) and wins over the current page when a search
// asks for its slice.
namespace paging {

constexpr qint64 kMinItemsPerPage = 3;
constexpr qint64 kMaxItemsPerPage = 500;

// What leaving the items-per-page field makes of its text: below 3 the field
// shows "3", above 500 it shows "500"; otherwise the typed text stays. The
// value is the field's number without its fraction.
struct ItemsPerPage {
  qint64 value = 25;
  QString fieldText;
};
ItemsPerPage itemsPerPageFromField(const QString& typed);

// Whether the keyboard left the items-per-page field because the person
// moved it on (a click elsewhere, Tab, a shortcut), which searches again; a
// menu, another window or the program taking it does not.
bool personLeftField(Qt::FocusReason reason);

// Position of the first result wanted, counted from 0.
qint64 searchStart(qint64 firstPage, qint64 pageMemory, qint64 itemsPerPage);

// Pages needed for total results, a part page counting whole; 0 when the
// page size is not positive.
qint64 totalPages(qint64 total, qint64 itemsPerPage);

// The page a step back or forward lands on: never below 1; forward stops at
// the last page (and stays put while there are fewer than two pages).
qint64 previousPage(qint64 firstPage);
qint64 followingPage(qint64 firstPage, qint64 totalPages);

// "Page 2 / 7": word, blank, page, " / ", total.
QString pageLabel(const QString& pageWord, qint64 page, qint64 totalPages);

// After a page came back: from page 2 on, a page shorter than the number in
// the items-per-page field makes the remembered page (at least 1) current.
// Nothing when the page stays.
std::optional<qint64> firstPageAfterShortPage(qint64 firstPage, qint64 pageMemory,
                                              const QString& itemsPerPageField, qint64 pageCardCount);

}  // namespace paging
