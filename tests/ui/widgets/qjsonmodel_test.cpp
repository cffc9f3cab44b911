// The JSON tree model under Qt's own model checker, with the rows, keys,
// values, types and edit rules a document gives.

#include "ui/widgets/qjsonmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Reads what a view would show in a cell; without a parent the row is a top-level one.
QString text(const QJsonModel &model, int row, int column, const QModelIndex &parent = {})
{
    return model.data(model.index(row, column, parent), Qt::DisplayRole).toString();
}

// Kept outside any function because a Qt message handler is a plain function pointer and cannot
// carry state of its own.
QStringList messages;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages << message;
}

} // namespace

// Each document's top-level rows as "key=value", checked by the model tester.
TEST(QJsonModel, DocumentsBecomeRowsOfKeyAndValue)
{
    // QJsonObject keeps its keys sorted, so "b" written before "a" comes out second. Array
    // elements take their index as key. Containers show an empty value and have their content in
    // child rows.
    const struct
    {
        const char *json;
        QStringList rows;
    } cases[] = {
        {R"({"b": 1, "a": [true, null]})", {"a=", "b=1"}},
        {R"([3.5, "x", false, {}])", {"0=3.5", "1=x", "2=false", "3="}},
        {R"({})", {}},
        {R"([])", {}},
        {R"({"n": -0.25, "big": 1e21, "s": "<b>"})", {"big=1e+21", "n=-0.25", "s=<b>"}},
    };
    for (const auto &c : cases) {
        QJsonModel model;
        // Attached before the load, so the checker also follows the model's reset; in Fatal mode a
        // broken model rule ends the run at once.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_TRUE(model.loadJson(c.json)) << c.json;
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows << text(model, row, 0) + "=" + text(model, row, 1);
        EXPECT_EQ(rows, c.rows) << c.json;
    }
}

TEST(QJsonModel, ChildrenTypesAndEditing)
{
    QJsonModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "key");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "value");
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString().size());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());

    ASSERT_TRUE(model.loadJson(R"({"b": 1, "a": [true, null], "o": {"s": "t"}})"));
    // Sorted by key, the rows are a (0), b (1) and o (2), not the order in the text.
    const QModelIndex a = model.index(0, 0);
    ASSERT_EQ(model.rowCount(a), 2);
    EXPECT_EQ(text(model, 0, 0, a), "0");
    EXPECT_EQ(text(model, 0, 1, a), "true");
    EXPECT_EQ(text(model, 1, 0, a), "1");
    EXPECT_EQ(text(model, 1, 1, a), "");
    EXPECT_EQ(model.parent(model.index(1, 0, a)), a);
    // Type 0 is QJsonValue::Null. The display text cannot tell null from an empty string, so the
    // node behind the index is asked.
    EXPECT_EQ(static_cast<JsonModelItem *>(model.index(1, 0, a).internalPointer())->type, 0);

    // Containers are not editable in column 1, scalars are; column 0 never.
    const QModelIndex b = model.index(1, 1);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(b) & Qt::ItemIsEditable);
    // This child is the null; it counts as a scalar and can be edited.
    EXPECT_TRUE(model.flags(model.index(1, 1, a)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(1, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::EditRole), QVariant());

    // Created after the load, so it counts the signals of edits only.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Two edits are refused, one for its column and one for its role, and neither may send a
    // signal.
    EXPECT_FALSE(model.setData(model.index(1, 0), "x", Qt::EditRole));
    EXPECT_FALSE(model.setData(b, "x", Qt::DisplayRole));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model.setData(b, "12abc", Qt::EditRole));
    EXPECT_EQ(text(model, 1, 1), "12abc");
    EXPECT_EQ(static_cast<JsonModelItem *>(b.internalPointer())->type, 2); // still a number
    ASSERT_EQ(changed.count(), 1);
    // The changed range is the single edited cell, and the role list names just the edit role.
    EXPECT_EQ(changed[0][0].toModelIndex(), b);
    EXPECT_EQ(changed[0][1].toModelIndex(), b);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{Qt::EditRole});
}

TEST(QJsonModel, TextThatIsNoDocumentKeepsTheTreeAndSaysSo)
{
    QJsonModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Gives the model a row to lose, so a failed load that cleared the tree would be noticed.
    ASSERT_TRUE(model.loadJson(R"(["kept"])"));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    messages.clear();
    // The handler applies to the whole process. The results go into variables and the old handler
    // is put back before the first check, so no other output lands in the recorded messages.
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    const bool loaded = model.loadJson("{not json");
    const bool empty = model.loadJson("");
    qInstallMessageHandler(previous);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(empty);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(text(model, 0, 1), "kept");
    // Each failed load reports once, the empty text included.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], "bool __cdecl QJsonModel::loadJson(const class QByteArray &) cannot load json");
}
