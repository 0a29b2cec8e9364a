#include "publisher/PublisherMediaList.h"

#include "platform/NumberText.h"
#include "publisher/AnswerNumber.h"
#include "service/JsonRead.h"

namespace publishermedia {

using namespace servicejson;

Read readMedia(const Json& answer, StringTable& table, const Log& log,
               const std::function<void(const QString& name)>& listed) {
  Read read;
  const CountedList list = countedList(answer, "Medias");
  read.count = list.count;
  log(QStringLiteral("There are ") + QString::number(read.count) + QStringLiteral(" media types"));
  if (!list.array) return read;
  read.hasList = true;
  read.listed = list.listed();
  if (const QString mismatch = countMismatch("Medias", list); !mismatch.isEmpty()) log(mismatch);

  for (qint64 i = 0; i < list.take(); ++i) {
    log(QStringLiteral("Adding media ") + QString::number(i + 1));
    const Json& medium = list.array->at(size_t(i));
    // Every member is read before the row is written.
    const QString cells[8] = {
        text(member(medium, "MediaID")),
        text(member(medium, "MediaName")),
        NumberText::Str(answerNumber(member(medium, "CostValue"))),
        QString::number(integer(member(medium, "CostUnit"))),
        NumberText::Str(answerNumber(member(medium, "FixedCostValue"))),
        NumberText::Str(answerNumber(member(medium, "MediaFactor"))),
        boolean(member(medium, "Premium")) ? QStringLiteral("True") : QStringLiteral("False"),
        boolean(member(medium, "Available")) ? QStringLiteral("True") : QStringLiteral("False"),
    };
    const int row = read.stored;
    table.growTo(row);
    for (int c = 0; c < 8; ++c) table(row, c) = cells[c];
    ++read.stored;
    listed(cells[MediaName]);
  }
  return read;
}

}  // namespace publishermedia
