/*
 * Does the arithmetic of result pages without keeping any state: the caller passes in the current
 * page, the remembered page and the field's text, and stores what comes back.
 */
#include "catalogue/Paging.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"

namespace paging {

namespace {
qint64 wholePart(double v) {
  // Far beyond any page size: clamp before converting.
  if (!std::isfinite(v)) return 0;
  return qint64(std::clamp(v, -1e15, 1e15));
}
}  // namespace

ItemsPerPage itemsPerPageFromField(const QString& typed) {
  ItemsPerPage out;
  out.fieldText = typed;
  const double n = NumberText::Val(typed);
  if (n < double(kMinItemsPerPage))
    out.fieldText = QString::number(kMinItemsPerPage);
  else if (n > double(kMaxItemsPerPage))
    out.fieldText = QString::number(kMaxItemsPerPage);
  // Read again from the corrected text, so value and field agree: "2.9" becomes "3" and 3, while
  // "12.7" stays and gives 12.
  out.value = wholePart(NumberText::Val(out.fieldText));
  return out;
}

bool personLeftField(Qt::FocusReason reason) {
  switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
      return true;
    default:
      return false;
  }
}

qint64 searchStart(qint64 firstPage, qint64 pageMemory, qint64 itemsPerPage) {
  // With 25 items per page, page 3 and no memory start at 50; a remembered page 5 starts at 100.
  const qint64 page = pageMemory >= 1 ? pageMemory : firstPage;
  return (page - 1) * itemsPerPage;
}

qint64 totalPages(qint64 total, qint64 itemsPerPage) {
  if (itemsPerPage <= 0 || total <= 0) return 0;
  // 51 results at 25 per page make 2.04, so 3 pages.
  return qint64(std::ceil(double(total) / double(itemsPerPage)));
}

qint64 previousPage(qint64 firstPage) {
  return firstPage >= 2 ? firstPage - 1 : firstPage;
}

qint64 followingPage(qint64 firstPage, qint64 totalPages) {
  return firstPage < totalPages ? firstPage + 1 : firstPage;
}

QString pageLabel(const QString& pageWord, qint64 page, qint64 totalPages) {
  return pageWord + QStringLiteral(" ") + QString::number(page) + QStringLiteral(" / ") +
         QString::number(totalPages);
}

std::optional<qint64> firstPageAfterShortPage(qint64 firstPage, qint64 pageMemory,
                                              const QString& itemsPerPageField, qint64 pageCardCount) {
  if (firstPage < 2) return std::nullopt;
  // For a field of 25 and 10 cards, memory 3 gives page 3 and memory 0 gives page 1.
  if (!(NumberText::Val(itemsPerPageField) > double(pageCardCount))) return std::nullopt;
  return std::max<qint64>(pageMemory, 1);
}

}  // namespace paging
