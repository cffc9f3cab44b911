#pragma once

// A two-column grid of named values (name, value) for the settings editors:
// groups, which hold other rows and have no value, and properties of five
// kinds. A property is a tree item made by createProperty, given its
// attributes and value, then placed with addProperty; the grid owns it from
// then on. The current row gets the editor of its kind (a check box, a spin
// box, a drop-down), the other rows show their value as text. Every change
// of a value, typed or set by the program, is announced through
// valueChanged; a value outside an int or double property's range is
// clamped to it, as its editor would.

#include <QTreeWidget>
#include <QVariant>

class PropertyGrid : public QTreeWidget
{
    Q_OBJECT
public:
    enum class Kind {
        Group,  // no value; holds rows
        Bool,   // "true"/"false"
        Int,    // attributes "minimum", "maximum", "singleStep"
        Double, // attributes "minimum", "maximum", "decimals", "singleStep"
        Enum,   // attribute "enumNames"; the value is the position
        Text,   // attribute "readOnly"
    };

    explicit PropertyGrid(QWidget *parent = nullptr);

    // A property not yet in the grid: the caller places it with addProperty
    // (or deletes it).
    QTreeWidgetItem *createProperty(Kind kind, const QString &name) const;
    // At the top level when parent is null.
    void addProperty(QTreeWidgetItem *property, QTreeWidgetItem *parent = nullptr);
    // Removes and deletes every row.
    void clearProperties();

    static Kind kind(const QTreeWidgetItem *property);
    static QVariant attribute(const QTreeWidgetItem *property, const QString &name);
    static QVariant value(const QTreeWidgetItem *property);
    void setAttribute(QTreeWidgetItem *property, const QString &name, const QVariant &value);
    // Clamped to the range, converted to the kind's type; announced when it
    // changes the value.
    void setValue(QTreeWidgetItem *property, const QVariant &value);
    // Whether the user may change the value (groups and read-only text: no).
    static bool isEditable(const QTreeWidgetItem *property);

    // The editor open on the current row, or null.
    QWidget *editor() const { return m_editor; }

signals:
    void valueChanged(QTreeWidgetItem *property, const QVariant &value);
    // A group was expanded, by the user or the program; the receiver may
    // collapse it again.
    void expanded(QTreeWidgetItem *item);

protected:
    // A click on a top-level group opens or closes it: without root
    // decoration those rows have no branch mark of their own.
    void mousePressEvent(QMouseEvent *event) override;
    // Return in an editor takes the typed value and stays in the grid; it
    // must not reach the dialog's default button and close it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openEditor(QTreeWidgetItem *current);
    void closeEditor();
    QVariant normalised(const QTreeWidgetItem *property, const QVariant &value) const;
    void showValue(QTreeWidgetItem *property) const;

    QTreeWidgetItem *m_editorItem = nullptr;
    QWidget *m_editor = nullptr; // a child of the grid's viewport
};
