/*
 * Lists, adds, edits and removes ODBC data sources in two scopes, user and system, through the
 * OdbcDataSources functions. After every change, each page's list is rebuilt from those functions
 * rather than edited in place, so the lists show what was written. Add, Edit, double-click and
 * Remove act on the scope of the current page. Add and Edit both go through EditDataSource, which
 * opens a TOdbcDsnEditForm, fills it when a name is given, and writes the result on OK. The edit
 * form shows the attributes as key=value lines and parses them back the same way.
 */
#include "explorers/OdbcAdminFormM.h"

#include "core/OkCancelDialog.h"
#include "core/Prompter.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The entries are flat, so no root decoration is drawn; the name column takes the spare width.
QTreeWidget* NewDsnList(QWidget* parent)
{
    auto* list = new QTreeWidget(parent);
    list->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("ドライバ")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return list;
}

} // namespace

TOdbcAdminForm::TOdbcAdminForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("ODBCアドミニストレータ"));
    resize(520, 360);
    ScopePages = new QTabWidget(this);
    UserDsnList = NewDsnList(ScopePages);
    SystemDsnList = NewDsnList(ScopePages);
    // The tab order matters: CurrentScope reads index 1 as System, so the system page must be the
    // second tab.
    ScopePages->addTab(UserDsnList, QStringLiteral("ユーザー DSN"));
    ScopePages->addTab(SystemDsnList, QStringLiteral("システム DSN"));

    AddButton = new QPushButton(QStringLiteral("追加..."), this);
    EditButton = new QPushButton(QStringLiteral("編集..."), this);
    RemoveButton = new QPushButton(QStringLiteral("削除"), this);
    CloseButton = new QPushButton(QStringLiteral("閉じる"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {AddButton, EditButton, RemoveButton})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ScopePages, 1);
    layout->addLayout(buttons);

    connect(AddButton, &QPushButton::clicked, this, &TOdbcAdminForm::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &TOdbcAdminForm::EditButtonClick);
    connect(RemoveButton, &QPushButton::clicked, this, &TOdbcAdminForm::RemoveButtonClick);
    // Closing only accepts; nothing is pending, since each change is written when its editor
    // closes.
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    for (QTreeWidget* list : {UserDsnList, SystemDsnList})
        connect(list, &QTreeWidget::itemDoubleClicked, this, &TOdbcAdminForm::EditButtonClick);
    RefreshLists();
}

TOdbcDsnScope TOdbcAdminForm::CurrentScope() const
{
    // Any index other than 1 counts as the user scope.
    return ScopePages->currentIndex() == 1 ? TOdbcDsnScope::System : TOdbcDsnScope::User;
}

QTreeWidget* TOdbcAdminForm::DsnList(TOdbcDsnScope scope) const
{
    return scope == TOdbcDsnScope::System ? SystemDsnList : UserDsnList;
}

void TOdbcAdminForm::RefreshLists()
{
    for (TOdbcDsnScope scope : {TOdbcDsnScope::User, TOdbcDsnScope::System}) {
        QTreeWidget* list = DsnList(scope);
        // The old items are dropped; each new item is created with the list as its parent, which
        // owns it.
        list->clear();
        for (const TOdbcDataSource& source : OdbcDataSources(scope))
            new QTreeWidgetItem(list, {source.Name, source.Driver});
    }
}

QString TOdbcAdminForm::SelectedName() const
{
    QTreeWidgetItem* item = DsnList(CurrentScope())->currentItem();
    // The name is the text of column 0; callers treat an empty name as nothing selected.
    return item ? item->text(0) : QString();
}

void TOdbcAdminForm::AddButtonClick()
{
    // An empty name opens the editor blank, for a new data source.
    EditDataSource(QString());
}

void TOdbcAdminForm::EditButtonClick()
{
    const QString name = SelectedName();
    if (!name.isEmpty())
        EditDataSource(name);
}

void TOdbcAdminForm::RemoveButtonClick()
{
    const QString name = SelectedName();
    // Confirmation is asked only when something is selected.
    if (name.isEmpty() || !ConfirmYesNo(QStringLiteral("データソース %1 を削除しますか？").arg(name)))
        return;
    RemoveOdbcDataSource(CurrentScope(), name);
    RefreshLists();
}

void TOdbcAdminForm::EditDataSource(const QString& name)
{
    // The scope is taken before the editor opens, so the write goes to the page that was current
    // when editing began.
    const TOdbcDsnScope scope = CurrentScope();
    TOdbcDsnEditForm editor(this);
    if (!name.isEmpty()) {
        QString driver;
        // A linear scan for the driver; when several sources share the name the last wins, and
        // when none matches the driver stays empty.
        for (const TOdbcDataSource& source : OdbcDataSources(scope))
            if (source.Name == name)
                driver = source.Driver;
        editor.SetDataSource(name, driver, OdbcDataSourceAttributes(scope, name));
    }
    if (editor.exec() != QDialog::Accepted)
        return;
    // A renamed data source replaces the old one.
    WriteOdbcDataSource(scope, editor.Name(), editor.Driver(), editor.Attributes());
    // Renaming "A" to "B" writes B and then removes A; saving A under the same name rewrites A and
    // removes nothing.
    if (!name.isEmpty() && name != editor.Name())
        RemoveOdbcDataSource(scope, name);
    RefreshLists();
}

TOdbcDsnEditForm::TOdbcDsnEditForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("データソース"));
    resize(420, 320);
    NameEdit = new QLineEdit(this);
    DriverCombo = new QComboBox(this);
    DriverCombo->setEditable(true);
    // The combo is editable, so a driver missing from this list can still be typed.
    DriverCombo->addItems(OdbcDriverNames());
    AttributesMemo = new QPlainTextEdit(this);
    AttributesMemo->setPlaceholderText(QStringLiteral("Database=/path/to/file\nServername=127.0.0.1"));
    AttributesMemo->setTabChangesFocus(true); // lines of key=value hold no tabs; Tab leaves
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("データソース名:"), NameEdit);
    form->addRow(QStringLiteral("ドライバ:"), DriverCombo);
    form->addRow(QStringLiteral("設定 (キー=値):"), AttributesMemo);
    LayOutOkCancelDialog(this, form);
}

void TOdbcDsnEditForm::SetDataSource(const QString& name, const QString& driver, const TOdbcAttributes& attributes)
{
    NameEdit->setText(name);
    // On an editable combo this sets the edit text even when the driver is not one of the items.
    DriverCombo->setCurrentText(driver);
    QStringList lines;
    for (const auto& [key, value] : attributes)
        lines << key + u'=' + value;
    // One line per attribute, in the given order.
    AttributesMemo->setPlainText(lines.join(u'\n'));
}

QString TOdbcDsnEditForm::Name() const
{
    // Surrounding blanks are dropped, so " A " and "A" name the same source when a rename is
    // compared.
    return NameEdit->text().trimmed();
}

QString TOdbcDsnEditForm::Driver() const
{
    return DriverCombo->currentText().trimmed();
}

TOdbcAttributes TOdbcDsnEditForm::Attributes() const
{
    TOdbcAttributes attributes;
    // Empty lines find no '=' and are skipped.
    for (const QString& line : AttributesMemo->toPlainText().split(u'\n')) {
        const int equals = line.indexOf(u'=');
        // Skipped: -1 means there is no '=', and 0 means the key is empty, as in "=x".
        if (equals <= 0)
            continue;
        // Only the first '=' splits: "Opt = a=b" gives ("Opt", "a=b").
        attributes.push_back({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return attributes;
}
