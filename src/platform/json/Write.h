#pragma once
#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// The one writer of every JSON body the program sends. Members keep the
// order they were set in; whole numbers go as they are; real numbers go as
// the shortest decimals that read back as the same double where those are at
// most fifteen, else rounded to fifteen without the trailing zeros; always
// with a point and never an exponent (406.4, 5e-05 as 0.00005, 1e15 as
// 1000000000000000.0, 0.1 + 0.2 as 0.3, 1e-16 as 0.0).
namespace json {

// A real number as the bodies write it. Not-a-number and infinities have no
// JSON form: "null", as the JSON writer gives them.
QString realText(double value);

// The compact JSON text of a body.
QByteArray dump(const nlohmann::ordered_json& value);

}  // namespace json
