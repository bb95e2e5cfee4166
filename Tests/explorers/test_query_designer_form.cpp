// The visual query designer on real engines: its metadata handlers, the load, fallback and
// refresh rules, relations along foreign keys, the design and its SQL, and a new connection.
#include "../core/MainDataTestKit.h"
#include "ScriptedPrompter.h"
#include "explorers/QueryDesignerFormM.h"
#include "explorers/QueryDesignerLanguage.h"
#include "platform/ado/AdoConnection.h"
#include "platform/querydesigner/QdLanguage.h"
#include "platform/querydesigner/QdSurface.h"
#include "editor/VgEditor.h"

#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <unistd.h>

// Lets gtest print QString values in failure messages as quoted UTF-8 text instead of raw object
// bytes.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace MainDataTestKit;

namespace {

// Runs the modal window: `act` runs once it is shown, then the button given closes it.
int RunDesigner(TQueryDesignerForm& form, const QString& sql, const std::function<void()>& act, bool ok = true)
{
    // The zero-delay timer posts the lambda, so it runs only once Execute has entered the modal
    // loop. Called directly, act would run before the window is shown, and the click would have no
    // loop to end.
    QTimer::singleShot(0, &form, [&form, act, ok] {
        // A null act just opens and closes the window; the metadata is still loaded, which later
        // tests rely on.
        if (act)
            act();
        (ok ? form.OkButton : form.CancelButton)->click();
    });
    // Returns the dialog result; the tests expect 1 after the OK button.
    return form.Execute(sql);
}

// Parameterised fixture: the same designer tests run once per engine, on tables made fresh for
// each test.
class QueryDesignerOnEngine : public DataModuleOnEngine {
protected:
    void SetUp() override
    {
        DataModuleOnEngine::SetUp();
        // When the base SetUp skipped or failed, no objects are made and m_saved stays empty,
        // which tells TearDown there is nothing to undo.
        if (IsSkipped() || HasFailure())
            return;
        // ApplicationOption is shared by every test, so a copy is kept and restored in TearDown;
        // the two settings changed here must not reach other tests.
        m_saved = ApplicationOption;
        ApplicationOption.QueryDesignerAddRelations = true;
        ApplicationOption.QueryDesignerFilterSchema = false;
        const QString s = SchemaPrefix();
        // On PostgreSQL each process works in its own schema, for example qd_4242, so everything
        // is dropped with it. On SQLite names carry no prefix.
        if (IsPostgres())
            target->Execute("CREATE SCHEMA " + Schema());
        // dept and staff give a one-column foreign key, pair and child give a two-column one, and
        // staff_names gives a view.
        target->Execute("CREATE TABLE " + s + "dept (id INTEGER PRIMARY KEY, name VARCHAR(20))");
        target->Execute("CREATE TABLE " + s + "staff (id INTEGER PRIMARY KEY, name VARCHAR(20), "
                        "dept_id INTEGER REFERENCES " + s + "dept (id))");
        target->Execute("CREATE TABLE " + s + "pair (a INTEGER, b INTEGER, PRIMARY KEY (a, b))");
        target->Execute("CREATE TABLE " + s + "child (id INTEGER PRIMARY KEY, x INTEGER, y INTEGER, "
                        "FOREIGN KEY (x, y) REFERENCES " + s + "pair (a, b))");
        target->Execute("CREATE VIEW " + s + "staff_names AS SELECT name FROM " + s + "staff");
        // The materialised view exists only to show that it is left out of the object list.
        if (IsPostgres())
            target->Execute("CREATE MATERIALIZED VIEW " + s + "dept_names AS SELECT name FROM " + s + "dept");
        // The connection is made after the objects exist, so the designer's first load sees all of
        // them.
        data->Connect(target->connectionString());
        form = std::make_unique<TQueryDesignerForm>();
        form->Connection = data->ResultConn();
    }
    void TearDown() override
    {
        // The form is released first, so it no longer holds the connection while the schema is
        // dropped and the base fixture is torn down.
        form.reset();
        // No saved options means SetUp returned early: there are no settings to restore and no
        // schema to drop.
        if (!m_saved)
            return DataModuleOnEngine::TearDown();
        ApplicationOption = *m_saved;
        if (IsPostgres())
            target->Execute("DROP SCHEMA IF EXISTS " + Schema() + " CASCADE");
        DataModuleOnEngine::TearDown();
    }

    bool IsPostgres() const { return GetParam() == Engine::Postgres; }
    // Schema is empty on SQLite, so Object("staff") becomes {"", "staff"}, and on PostgreSQL
    // {"qd_<pid>", "staff"}.
    QString Schema() const { return IsPostgres() ? QString("qd_%1").arg(getpid()) : QString(); }
    QString SchemaPrefix() const { return IsPostgres() ? Schema() + "." : QString(); }
    TQdObjectName Object(const char* name) const { return {Schema(), QString::fromLatin1(name)}; }

    // Names of the test schema's objects in container order, with views marked, for example
    // "staff_names (view)". Objects of other schemas are skipped.
    QStringList ObjectsOfTestSchema() const
    {
        QStringList names;
        for (const TQdMetadataObject& object : form->MetadataContainer.Objects())
            if (object.Name.Schema == Schema())
                names << object.Name.Name + (object.Kind == TQdObjectKind::View ? " (view)" : "");
        return names;
    }

    std::unique_ptr<TQueryDesignerForm> form;
    std::optional<TApplicationOption> m_saved;
};

// Each TEST_P below runs once for every engine in kAllEngines and is named by EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, QueryDesignerOnEngine, testing::ValuesIn(kAllEngines), EngineName);

// Tables and views of exactly those types (no materialised view), sorted; boxes added to the
// diagram are joined along their foreign key, and OK hands out the designed SQL.
TEST_P(QueryDesignerOnEngine, DesignsAJoinAlongTheForeignKey)
{
    int result = RunDesigner(*form, QString(), [this] {
        EXPECT_EQ(ObjectsOfTestSchema(), QStringList({"child", "dept", "pair", "staff", "staff_names (view)"}));
        form->QueryBuilder->AddObject(Object("staff"));
        form->QueryBuilder->AddObject(Object("dept"));
        // Adding dept after staff creates exactly one link from the REFERENCES key, because SetUp
        // turned QueryDesignerAddRelations on.
        ASSERT_EQ(form->QueryBuilder->Query().Links.size(), 1u);
        // The name fields of the first and second boxes added go to the output; the written SQL
        // lists them in that order.
        form->QueryBuilder->SetFieldOutput(1, "name", true);
        form->QueryBuilder->SetFieldOutput(2, "name", true);
    });
    EXPECT_EQ(result, 1);
    const QString s = SchemaPrefix();
    // On PostgreSQL every name carries the schema prefix, for example "qd_4242.staff.name"; on
    // SQLite s is empty.
    EXPECT_EQ(form->GetSQL(), "SELECT\n  " + s + "staff.name,\n  " + s + "dept.name\nFROM\n  " + s
                                  + "staff\n  INNER JOIN " + s + "dept ON " + s + "dept.id = " + s + "staff.dept_id");
}

// Only the types TABLE and VIEW, matched exactly: the engine's own tables, typed SYSTEM TABLE,
// stay out. (The SQLite ODBC driver types sqlite_sequence TABLE itself, so it shows there.)
TEST_P(QueryDesignerOnEngine, SystemTablesAreNotListed)
{
    // AUTOINCREMENT makes SQLite create sqlite_sequence, the engine table this test looks for.
    if (!IsPostgres())
        target->Execute("CREATE TABLE counted (id INTEGER PRIMARY KEY AUTOINCREMENT)");   // makes sqlite_sequence
    RunDesigner(*form, QString(), [this] {
        for (const TQdMetadataObject& object : form->MetadataContainer.Objects()) {
            if (GetParam() == Engine::NativeSqlite)
                EXPECT_FALSE(object.Name.Name.startsWith("sqlite_")) << object.Name.Name.toStdString();
            // Whatever the engine, the PostgreSQL catalog schemas must never appear.
            EXPECT_NE(object.Name.Schema, "pg_catalog");
            EXPECT_NE(object.Name.Schema, "information_schema");
        }
        // The user's own table is still listed beside the excluded engine tables.
        if (!IsPostgres())
            EXPECT_TRUE(form->MetadataContainer.Find(Object("counted")));
    }, false);
}

// A key of two columns forms one relation with two column pairs.
TEST_P(QueryDesignerOnEngine, ATwoColumnKeyIsOneRelation)
{
    RunDesigner(*form, QString(), [this] {
        // Relations are looked up by the referencing object, here child.
        const std::vector<TQdRelation>& relations = form->MetadataContainer.Relations(Object("child"));
        // The two rows of the key x, y → a, b must give one relation, not two.
        ASSERT_EQ(relations.size(), 1u);
        EXPECT_EQ(relations[0].Referenced, Object("pair"));
        EXPECT_EQ(relations[0].ReferencedColumns, QStringList({"a", "b"}));
        EXPECT_EQ(relations[0].ReferencingColumns, QStringList({"x", "y"}));
    }, false);
}

// The relations setting counts at the next load (after a new connection or the refresh
// button), not at the next use of a loaded container.
TEST_P(QueryDesignerOnEngine, TheRelationsSettingAppliesAtTheNextLoad)
{
    // The first run loads the container with relations off.
    ApplicationOption.QueryDesignerAddRelations = false;
    RunDesigner(*form, QString(), nullptr, false);
    ApplicationOption.QueryDesignerAddRelations = true;
    // The second run reuses that loaded container, so the links are still absent at the first
    // check inside.
    RunDesigner(*form, QString(), [this] {
        form->QueryBuilder->AddObject(Object("staff"));
        form->QueryBuilder->AddObject(Object("dept"));
        EXPECT_TRUE(form->QueryBuilder->Query().Links.empty());
        // The refresh reloads with the setting now on. SetQuery with an empty query clears the
        // diagram so both boxes can be added again, and this time they are joined.
        form->RefreshButton->click();
        form->QueryBuilder->SetQuery(TQdQuery());
        form->QueryBuilder->AddObject(Object("staff"));
        form->QueryBuilder->AddObject(Object("dept"));
        EXPECT_EQ(form->QueryBuilder->Query().Links.size(), 1u);
    }, false);
}

// SQL typed into the editor becomes the design when the editor loses the focus; text beyond
// the designer shows the token error and stays.
TEST_P(QueryDesignerOnEngine, TheEditorsTextBecomesTheDesign)
{
    ScriptedPrompter prompter;
    const QString s = SchemaPrefix();
    // The aliases s and d and the LEFT JOIN are read into the design when the window opens.
    const QString sql = "SELECT s.name FROM " + s + "staff s LEFT JOIN " + s + "dept d ON d.id = s.dept_id";
    int result = RunDesigner(*form, sql, [&] {
        const TQdQuery& query = form->QueryBuilder->Query();
        ASSERT_EQ(query.Sources.size(), 2u);
        // The second source, dept, gets its fields id and name from the metadata rather than from
        // the text.
        EXPECT_EQ(query.Sources[1].Fields, QStringList({"id", "name"}));
        ASSERT_EQ(query.Links.size(), 1u);
        EXPECT_TRUE(query.Links[0].AllFromRight);   // written as d = s: all rows of s
        const QString refused = "SELECT name FROM " + s + "dept UNION SELECT name FROM " + s + "staff";
        form->SQLEditor->setPlainText(refused);
        // SQLEditorExit returns false for refused text. The design keeps its two sources, and
        // GetSQL returns the refused text as typed.
        EXPECT_FALSE(form->SQLEditorExit());
        EXPECT_EQ(form->QueryBuilder->Query().Sources.size(), 2u);
        EXPECT_EQ(form->GetSQL(), refused);
        // This valid text is taken into the design when the window closes with OK, leaving one
        // source.
        form->SQLEditor->setPlainText("SELECT id FROM " + s + "pair");
    });
    EXPECT_EQ(result, 1);
    // Only the UNION refusal raises a message; the final text raises none.
    ASSERT_EQ(prompter.MessageTexts().size(), 1);
    // Only the token and line are fixed; the column number is left open.
    EXPECT_TRUE(prompter.MessageTexts()[0].startsWith("不正なトークン \"UNION\" 行 1, 列 ")) << prompter.MessageTexts()[0].toStdString();
    EXPECT_EQ(form->QueryBuilder->Query().Sources.size(), 1u);
    EXPECT_EQ(form->GetSQL(), "SELECT id FROM " + s + "pair");
}

// SQL the designer refuses opens as it is, with the error naming what it cannot hold, and OK
// hands it back unchanged.
TEST_P(QueryDesignerOnEngine, RefusedSQLStaysAsItWas)
{
    ScriptedPrompter prompter;
    const QString sql = "SELECT name FROM " + SchemaPrefix() + "staff ORDER BY name LIMIT 5 OFFSET 2";
    // The refused text leaves the design empty, yet OK still closes the window with result 1.
    EXPECT_EQ(RunDesigner(*form, sql, [this] { EXPECT_TRUE(form->QueryBuilder->Query().IsEmpty()); }), 1);
    ASSERT_EQ(prompter.MessageTexts().size(), 1);
    EXPECT_TRUE(prompter.MessageTexts()[0].contains("LIMIT（行数の制限）")) << prompter.MessageTexts()[0].toStdString();
    // GetSQL hands back the opened text unchanged, even though the design could not hold it.
    EXPECT_EQ(form->GetSQL(), sql);
}

// A table dropped since the metadata was read: the read error is shown and no box is added.
TEST_P(QueryDesignerOnEngine, ATableDroppedSinceLoadingShowsTheError)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite describes from the schema its connection read before; the drop shows when the SQL runs";
    ScriptedPrompter prompter;
    target->Execute("CREATE TABLE " + SchemaPrefix() + "gone (id INTEGER)");
    RunDesigner(*form, QString(), [this] {
        // The table was created before the window opened, so the loaded metadata contains it.
        ASSERT_TRUE(form->MetadataContainer.Find(Object("gone")));
        target->Execute("DROP TABLE " + SchemaPrefix() + "gone");
        // Adding the box reads the dropped table and fails, so no source is added.
        form->QueryBuilder->AddObject(Object("gone"));
        EXPECT_TRUE(form->QueryBuilder->Query().Sources.empty());
    }, false);
    ASSERT_EQ(prompter.MessageTexts().size(), 1);
    // Only the header, the SQL and the message label are compared, because the driver's own
    // message after them differs between engines.
    EXPECT_TRUE(prompter.MessageTexts()[0].startsWith("クエリー実行エラー:\nSELECT * FROM " + SchemaPrefix()
                                                      + "gone\nメッセージ:\n"))
        << prompter.MessageTexts()[0].toStdString();
}

// Another database never shows the tables of the one before.
TEST_P(QueryDesignerOnEngine, ANewConnectionForgetsTheOldTables)
{
    if (IsPostgres())
        GTEST_SKIP() << "two SQLite files show it";
    // The first run fills the container from the first database.
    RunDesigner(*form, QString(), nullptr, false);
    ASSERT_FALSE(form->MetadataContainer.Objects().empty());
    // A fresh SQLite file holding one table, created over a separate connection that is closed
    // again before the designer uses it.
    const QString other = TestEnv::NewTempDir() + "/other.sqlite";
    CreateEmptySqliteFile(other);
    TAdoConnection setup;
    setup.SetConnectionString("Provider=SQLite;Data Source=" + other);
    setup.Open();
    setup.Execute("CREATE TABLE elsewhere (x INTEGER)");
    setup.Close();
    // After reconnecting and handing the form the new connection, the next run must list only that
    // file's single table.
    data->Connect("Provider=SQLite;Data Source=" + other);
    form->Connection = data->ResultConn();
    RunDesigner(*form, QString(), [this] {
        ASSERT_EQ(form->MetadataContainer.Objects().size(), 1u);
        EXPECT_EQ(form->MetadataContainer.Objects()[0].Name.Name, "elsewhere");
    }, false);
}

// With the schema filter, a user whose schema holds nothing sees every schema on first use,
// and after the refresh button only the (empty) schema of the user.
TEST_P(QueryDesignerOnEngine, SchemaFilterFallsBackOnFirstUseOnly)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite has no schemas";
    ApplicationOption.QueryDesignerFilterSchema = true;
    RunDesigner(*form, QString(), [this] {
        EXPECT_FALSE(ObjectsOfTestSchema().isEmpty());
        form->RefreshButton->click();
        // After the refresh the container is empty yet still marked as loaded, so the empty result
        // is not treated as a missing load.
        EXPECT_TRUE(form->MetadataContainer.Objects().empty());
        EXPECT_TRUE(form->MetadataContainer.Loaded());
    }, false);
}

// AppendRelations starts a new relation whenever the ordinal does not rise. Rows c/1 and c/2 form
// one relation; d/1 followed by d/1 forms two, giving three in total.
TEST(QueryDesignerRelations, AKeyRunsWhileItsOrdinalsRise)
{
    // Each row references table "p" with column "<column>_pk" from table fkTable and column
    // "<column>_fk", at the given ordinal.
    const auto row = [](const char* fkTable, const char* column, int ordinal) {
        return TQdForeignKeyRow{"", "p", QString(column) + "_pk", "", fkTable, QString(column) + "_fk", ordinal};
    };
    std::vector<TQdRelation> relations;
    AppendRelations({row("c", "a", 1), row("c", "b", 2), row("d", "x", 1), row("d", "y", 1)}, relations);
    ASSERT_EQ(relations.size(), 3u);
    EXPECT_EQ(relations[0].ReferencingColumns, QStringList({"a_fk", "b_fk"}));
    EXPECT_EQ(relations[1].ReferencedColumns, QStringList({"x_pk"}));
    EXPECT_EQ(relations[2].ReferencingColumns, QStringList({"y_fk"}));
}

// The designer's texts come from its language resource: every key it looks up is there, and
// the texts the window must show are there byte for byte.
TEST(QueryDesignerLanguage, EveryKeyUsedIsInTheResource)
{
    // Registering the resource makes Japanese the current language, as checked next.
    RegisterQueryDesignerLanguage();
    TQdLanguageManager& texts = TQdLanguageManager::Instance();
    EXPECT_EQ(texts.CurrentLanguage(), "Japanese");
    // Section and key pairs that the designer looks up. Only their presence is checked here, not
    // their texts.
    const std::pair<const char*, const char*> used[] = {
        {"Active Query Builder", "acQBUnexpectedTokenAt"}, {"Active Query Builder", "acQBMetadataTreeCurrentDatabase"},
        {"Active Query Builder", "acQBObjectTypeTable"},  {"Active Query Builder", "acQBObjectTypeView"},
        {"Active Query Builder", "acQBRemove"},           {"TacLinkPropsForm", "Caption"},
        {"TacLinkPropsForm", "pObjects.pLeftObj.lLeftObject.Caption"},
        {"TacLinkPropsForm", "pObjects.pLeftObj.cbAllFromLeft.Caption"},
        {"TacLinkPropsForm", "pObjects.pRightObj.lRightObject.Caption"},
        {"TacLinkPropsForm", "pObjects.pRightObj.cbAllFromRight.Caption"},
        {"TacLinkPropsForm", "pSimple.pLeftCol.lLeftColumn.Caption"},
        {"TacLinkPropsForm", "pSimple.pRightCol.lRightColumn.Caption"},
        {"TacLinkPropsForm", "pExpression.lJoinExpression.Caption"}, {"TacLinkPropsForm", "pButtons.bOk.Caption"},
        {"TacLinkPropsForm", "pButtons.bCancel.Caption"}, {"TQueryDesignerForm", "Caption"},
        {"TQueryDesignerForm", "bOk.Caption"},           {"TQueryDesignerForm", "bCancel.Caption"},
        {"TQueryDesignerForm", "RefreshMetaDataAction.Caption"}, {"TQueryDesignerForm", "cbDistinct.Caption"},
        {"TQueryDesignerForm", "lDiagramHint.Caption"}, {"Active Query Builder", "acAddObject"},
        {"Active Query Builder", "acQBAllObjects"},
        {"Active Query Builder", "acQBBadObjectName"}, {"TacDatasourcePropsForm", "Caption"},
        {"TacDatasourcePropsForm", "pButtons.bOk.Caption"}, {"TacDatasourcePropsForm", "pButtons.bCancel.Caption"},
        {"TacDatasourcePropsForm", "pDatasource.lObject.Caption"}, {"TacDatasourcePropsForm", "pDatasource.lAlias.Caption"},
        {"TacAddObjectForm", "Caption"}, {"TacAddObjectForm", "pcObjects.tsTables.Caption"},
        {"TacAddObjectForm", "pcObjects.tsTables.cbAddFK.Caption"}, {"TacAddObjectForm", "pcObjects.tsViews.Caption"},
        {"TacAddObjectForm", "pTop.lInstruction.Caption"}, {"TacAddObjectForm", "pTop.lFilterBySchema.Caption"},
        {"TacAddObjectForm", "pBottom.bAdd.Caption"}, {"TacAddObjectForm", "pBottom.bClose.Caption"},
    };
    for (const auto& [section, key] : used)
        EXPECT_TRUE(texts.Contains(section, key)) << section << " " << key;
    // Keys read through the one-argument QdText, compared with the exact text each must give.
    const std::pair<const char*, const char*> quoted[] = {
        {"acQBBadFieldName", "無効なフィールド名: %s"},
        {"acQBUnexpectedTokenAt", "不正なトークン \"%s\" 行 %d, 列 %d"},
        {"acQBNoConnectionObject", "コネクションオブジェクトが指定されていません。 (プロパティ %s は値がありません)"},
        {"acQBMetaProviderCantLoadMetadataForDatabase",
         "メタデータの自動読込は、データベース %s のメタデータプロバイダでサポートされていません。"},
        {"acQBUnionButtonCaption", "Q"}, {"acQBMetadataTreeCurrentDatabase", "(現在のデータベース)"},
        {"acQBAbout", ""}, {"acQBGCSelect", "出力"}, {"acQBGCExpression", "式"}, {"acQBGCAlias", "別名"},
        {"acQBGCSortType", "ソート種別"}, {"acQBGCSortOrder", "ソート順序"}, {"acQBGCGroupBy", "グループ化"},
        {"acQBGCCriteria", "条件"}, {"acQBGCOr", "または..."}, {"acQBSortTypeAscending", "昇順"},
        {"acQBSortTypeDescending", "降順"}, {"acQBErrorExecQuery.0", "クエリー実行エラー:"},
        {"acQBErrorExecQuery.2", "メッセージ:"}, {"acQBErrorBadXML", "XML構文解析エラー: %s"},
        {"acQBErrorBadXMLTagNotFound", "不正なXMLファイル: タグ \"%s\" は見つかりません。"},
        {"acQBObjectTypeTable", "テーブル"}, {"acQBObjectTypeView", "ビュー"}, {"acQBObjectTypeProcedure", "プロシージャ"},
        {"acQBObjectTypeSynonym", "シノニム"}, {"acQBObjectTypeUnknown", "不明"},
        {"acQBClearMetadataContainer", "メタデータコンテナをクリアしますか？"},
    };
    // The expected literals are decoded as UTF-8, so the Japanese texts are compared as
    // characters.
    for (const auto& [key, text] : quoted)
        EXPECT_EQ(QdText(key), QString::fromUtf8(text)) << key;
    // Window captions are looked up with the two-argument QdText, which takes the form's section
    // and key.
    EXPECT_EQ(QdText("TacLinkPropsForm", "Caption"), "リンク プロパティ");
    EXPECT_EQ(QdText("TacDatasourcePropsForm", "Caption"), "データソース プロパティ");
    EXPECT_EQ(QdText("TacAddObjectForm", "pcObjects.tsTables.cbAddFK.Caption"), "外部キーからリンクを作成");
    EXPECT_EQ(QdText("TacAddObjectForm", "pTop.lInstruction.Caption"),
              "オブジェクトを選択して[オブジェクトの追加]ボタンを押してください。");
    EXPECT_EQ(QdText("TacAddObjectForm", "pTop.lFilterBySchema.Caption"), "スキーマでの絞り込み:");
    EXPECT_EQ(QdText("TQueryDesignerForm", "Caption"), "ビジュアルクエリーデザイナ");
}

} // namespace
