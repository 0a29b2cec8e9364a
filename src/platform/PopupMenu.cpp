#include "platform/PopupMenu.h"

namespace {
constexpr int TagRole = Qt::UserRole + 1;
}

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent) {
  setInsertPolicy(QComboBox::NoInsert);
  setEditable(false);
  // A choice made by the user is reported like one made from code.
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { emitIfChanged(); });
  connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
    if (!m_silent) emitIfChanged();
  });
}

void PopupMenu::emitIfChanged() {
  const int now = currentIndex();
  if (now == m_lastEmitted) return;
  m_lastEmitted = now;
  emit Change();
}

void PopupMenu::AddRow(const QString& text, const QVariant& tag) {
  InsertRow(count(), text, tag);
}

void PopupMenu::AddRows(const QStringList& texts) {
  for (const QString& t : texts) AddRow(t);
}

void PopupMenu::InsertRow(int index, const QString& text, const QVariant& tag) {
  const int before = currentIndex();
  ++m_silent;
  insertItem(index, text);
  setItemData(index, tag, TagRole);
  // QComboBox selects the first row appended to an empty list; we don't.
  if (before < 0 && currentIndex() >= 0) setCurrentIndex(-1);
  --m_silent;
  m_lastEmitted = currentIndex();
}

void PopupMenu::RemoveRow(int index) {
  if (index < 0 || index >= count()) return;
  const bool wasSelected = index == currentIndex();
  ++m_silent;
  removeItem(index);
  if (wasSelected) setCurrentIndex(-1);
  --m_silent;
  if (wasSelected && m_lastEmitted != -1) {
    m_lastEmitted = -1;
    emit Change();
  } else {
    m_lastEmitted = currentIndex();
  }
}

void PopupMenu::RemoveAllRows() {
  ++m_silent;
  clear();
  --m_silent;
  m_lastEmitted = -1;
}

QVariant PopupMenu::RowTag(int row) const {
  return row >= 0 && row < count() ? itemData(row, TagRole) : QVariant();
}

void PopupMenu::SetRowTag(int row, const QVariant& tag) {
  if (row >= 0 && row < count()) setItemData(row, tag, TagRole);
}

void PopupMenu::SetSelectedRowIndex(int row) {
  if (row < -1 || row >= count()) row = -1;
  ++m_silent;
  setCurrentIndex(row);
  --m_silent;
  // Selecting from code raises Change, once, even for the row already shown
  // only when it differs from what was last reported.
  emitIfChanged();
}

QVariant PopupMenu::SelectedRowTag() const {
  return RowTag(currentIndex());
}

bool PopupMenu::SelectRowWithText(const QString& text) {
  for (int i = 0; i < count(); ++i) {
    if (itemText(i) == text) {
      SetSelectedRowIndex(i);
      return true;
    }
  }
  return false;
}
