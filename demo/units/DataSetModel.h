// TDataSetModel: a data set as a read-only Qt table: one row per record,
// one column per field, headed by the fields' display names, cells showing
// display texts. Reading cells does not move the data set's cursor.
//
//   TDataSetModel model(customers);
//   grid->setModel(&model);
//   // a selected row made the current record:
//   customers.SetRecNo(grid->currentIndex().row() + 1);
#pragma once

#include <QAbstractTableModel>

// Only declared: moc does not read the library's headers.
namespace quillmar::dbtools {
class TDataSet;
}

namespace quillmar::demo {

class TDataSetModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // DataSet must outlive the model.
  explicit TDataSetModel(dbtools::TDataSet& DataSet, QObject* Parent = nullptr);

  dbtools::TDataSet& DataSet() const noexcept { return FDataSet; }
  // Call after the data set was opened, closed or reloaded.
  void Reload();

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;

 private:
  dbtools::TDataSet& FDataSet;
};

}  // namespace quillmar::demo
