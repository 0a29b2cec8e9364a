#pragma once
#include <QString>
#include <QVector>

// A two-dimensional table of strings indexed 0..lastRow and 0..lastColumn,
// every cell empty at creation. Grows on request only.
class StringTable {
 public:
  StringTable(int lastRow, int lastColumn)
      : m_rows(lastRow + 1), m_cols(lastColumn + 1), m_cells(m_rows * m_cols) {}

  int LastRowIndex() const { return m_rows - 1; }
  int LastColumnIndex() const { return m_cols - 1; }
  bool contains(int row, int col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }

  QString& operator()(int row, int col) { return m_cells[index(row, col)]; }
  const QString& operator()(int row, int col) const { return m_cells[index(row, col)]; }
  QString at(int row, int col) const { return contains(row, col) ? m_cells[row * m_cols + col] : QString(); }

  // Makes room for rows 0..lastRow, keeping what is there.
  void growTo(int lastRow) {
    if (lastRow + 1 <= m_rows) return;
    m_rows = lastRow + 1;
    m_cells.resize(m_rows * m_cols);
  }
  void clear() { m_cells.fill(QString()); }

 private:
  int index(int row, int col) const {
    Q_ASSERT(contains(row, col));
    return row * m_cols + col;
  }
  int m_rows;
  int m_cols;
  QVector<QString> m_cells;
};
