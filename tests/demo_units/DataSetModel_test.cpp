// The customers grid's model: what a view reads from it, without the data
// set's cursor moving.
#include "DataSetModel.h"

#include <quillmar/dbtools/QuillmarDBTools.h>
#include <quillmar/rtl/FormatSettings.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quillmar::demo {
namespace {

TEST(DataSetModel, ShowsDisplayTextsUnderDisplayNames) {
  // The format settings are global, so the current ones are saved before switching to United
  // States settings and put back once the currency text has been checked.
  const TFormatSettings saved = FormatSettings();
  SetFormatSettings(TFormatSettings::UnitedStates());
  dbtools::TClientDataSet customers;
  customers.LoadFromFile(QUILLMAR_DEMO_DATA_DIR "/Customers.cds");
  // The cursor is put on record 4 first, so the final check can show that reading every row left
  // it there.
  customers.SetRecNo(4);
  TDataSetModel model(customers);

  EXPECT_EQ(model.rowCount(), 12);
  EXPECT_EQ(model.columnCount(), 9);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Customer No");
  EXPECT_EQ(model.headerData(6, Qt::Horizontal).toString(), "Credit Limit");
  // Vertical headers are one-based record numbers, so row 2 shows 3.
  EXPECT_EQ(model.headerData(2, Qt::Vertical).toInt(), 3);
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Bramblewood Kayak Outfitters");
  EXPECT_EQ(model.data(model.index(11, 6)).toString(), "$25,000.00");
  EXPECT_EQ(model.data(model.index(6, 7)).toString(), "");
  // Only the display role gives text; the edit role, and row 12 just past the twelve rows, both
  // give an invalid variant.
  EXPECT_FALSE(model.data(model.index(0, 1), Qt::EditRole).isValid());
  EXPECT_FALSE(model.data(model.index(12, 0)).isValid());
  EXPECT_EQ(customers.RecNo(), 4);
  SetFormatSettings(saved);

  // Once the data set is closed, Reload must emit exactly one reset and leave no rows or columns.
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  customers.Close();
  model.Reload();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.columnCount(), 0);
}

}  // namespace
}  // namespace quillmar::demo
