#pragma once
#include <QComboBox>
#include <QVariant>

// A pop-up menu with the program's own rules, which differ from QComboBox:
// appending never selects a row, removing every row raises no Change,
// selecting a row from code raises Change once, -1 means no row, and every
// row carries a tag.
class PopupMenu : public QComboBox {
  Q_OBJECT
 public:
  explicit PopupMenu(QWidget* parent = nullptr);

  void AddRow(const QString& text, const QVariant& tag = {});
  void AddRows(const QStringList& texts);
  void InsertRow(int index, const QString& text, const QVariant& tag = {});
  void RemoveRow(int index);
  void RemoveAllRows();

  int RowCount() const { return count(); }
  QString RowText(int row) const { return itemText(row); }
  QVariant RowTag(int row) const;
  void SetRowTag(int row, const QVariant& tag);

  int SelectedRowIndex() const { return currentIndex(); }
  void SetSelectedRowIndex(int row);
  QString SelectedRowText() const { return currentIndex() < 0 ? QString() : currentText(); }
  QVariant SelectedRowTag() const;

  // Selects the first row whose text equals text; returns false when none does.
  bool SelectRowWithText(const QString& text);

 signals:
  void Change();

 private:
  void emitIfChanged();
  int m_lastEmitted = -1;
  int m_silent = 0;
};
