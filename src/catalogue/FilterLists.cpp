#include "catalogue/FilterLists.h"

#include "service/JsonRead.h"

namespace filterlists {

const Texts& texts(Kind kind) {
  // The double blank in the count phrases and the spelling of the
  // completion lines are the log's own.
  static const Texts artists{QStringLiteral("/pvx/artists"),
                             "Artists",
                             QStringLiteral("Artists API error: "),
                             QStringLiteral("Artist init for publisher "),
                             QStringLiteral("Failed to find Artists"),
                             QStringLiteral(" artists in  this collection"),
                             QStringLiteral("PVX Artists init succesfully completed")};
  static const Texts categories{QStringLiteral("/pvx/categories"),
                                "Categories",
                                QStringLiteral("Artists Category error: "),
                                QStringLiteral("Category init for publisher "),
                                QStringLiteral("Failed to find Categories"),
                                QStringLiteral(" categories in  this collection"),
                                QStringLiteral("PVX Categories init succesfully completed")};
  return kind == Kind::Artists ? artists : categories;
}

NameList readNameList(const Json& answer, const char* member) {
  NameList list;
  list.count = servicejson::integer(servicejson::member(answer, "Count"));
  if (servicejson::has(answer, member) && answer.at(member).is_array()) {
    const Json& array = answer.at(member);
    list.hasList = true;
    list.listed = qint64(array.size());
    const qint64 take = qMin(list.count, list.listed);
    for (qint64 i = 0; i < take; ++i) list.names << servicejson::text(array.at(size_t(i)));
  }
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
