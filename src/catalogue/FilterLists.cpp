#include "catalogue/FilterLists.h"

#include "service/JsonRead.h"

namespace filterlists {

const Texts& texts(Kind kind) {
  // The double blank in the count phrases and the spelling of the
  // completion lines are the log's own.
  static const Texts artists{Request::Artists,
                             "Artists",
                             QStringLiteral("Artist init for publisher "),
                             QStringLiteral("Failed to find Artists"),
                             QStringLiteral(" artists in  this collection"),
                             QStringLiteral("PVX Artists init succesfully completed")};
  static const Texts categories{Request::Categories,
                                "Categories",
                                QStringLiteral("Category init for publisher "),
                                QStringLiteral("Failed to find Categories"),
                                QStringLiteral(" categories in  this collection"),
                                QStringLiteral("PVX Categories init succesfully completed")};
  return kind == Kind::Artists ? artists : categories;
}

NameList readNameList(const Json& answer, const char* member) {
  NameList list;
  const servicejson::CountedList counted = servicejson::countedList(answer, member);
  list.count = counted.count;
  list.hasList = counted.array != nullptr;
  list.listed = counted.listed();
  for (qint64 i = 0; i < counted.take(); ++i) list.names << servicejson::text(counted.array->at(size_t(i)));
  return list;
}

QString countMismatchLine(Kind kind, const NameList& list) {
  if (!list.hasList || list.count <= list.listed) return {};
  return QStringLiteral("%1 answer counts %2 but lists %3")
      .arg(QString::fromLatin1(texts(kind).member))
      .arg(list.count)
      .arg(list.listed);
}

}  // namespace filterlists
