/*
 * Presents a data set through Qt's table model interface. Counts and cells are read from the data
 * set on every call, so Reload only has to tell attached views to query them again.
 */
#include "DataSetModel.h"

#include <quillmar/dbtools/QuillmarDBTools.h>

namespace quillmar::demo {

TDataSetModel::TDataSetModel(dbtools::TDataSet& DataSet, QObject* Parent)
    : QAbstractTableModel(Parent), FDataSet(DataSet) {}

void TDataSetModel::Reload() {
  beginResetModel();
  endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FDataSet.RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FDataSet.FieldCount();
}

QVariant TDataSetModel::data(const QModelIndex& Index, int Role) const {
  if (Role != Qt::DisplayRole || !Index.isValid() || Index.row() >= rowCount() ||
      Index.column() >= columnCount())
    return {};
  // Records are numbered from 1, so view row 0 is record 1.
  return QString::fromStdString(FDataSet.DisplayTextAt(Index.row() + 1, Index.column()));
}

QVariant TDataSetModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role != Qt::DisplayRole) return {};
  // Row headers show the record number, counting from 1.
  if (Orientation == Qt::Vertical) return Section + 1;
  if (Section < 0 || Section >= columnCount()) return {};
  return QString::fromStdString(FDataSet.Fields(Section).DisplayName());
}

}  // namespace quillmar::demo
