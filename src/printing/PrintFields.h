#pragma once
#include <QString>

// Reading and filling the print width and height fields.
namespace printfields {

// A number the user typed into a size field: the leading number, with a
// decimal comma read as a point ("2,5" is 2.5); 0 when there is none.
double number(const QString& text);

struct PrintSize {
  double width = 0;
  double height = 0;
};
PrintSize read(const QString& widthText, const QString& heightText);

// A size field's text in millimetres (the field in centimetres when metric,
// else inches), read as number() reads it: what the price request and the
// print job send, so both always agree on the size. 0 when it would not be
// finite ("1e308" cm).
double millimetres(const QString& text, bool metric);

// The text a print field gets from a hidden size field in millimetres:
// centimetres "####.0" in the metric view, inches "###.000" otherwise.
QString fromMillimetres(double millimetres, bool metric);

}  // namespace printfields
