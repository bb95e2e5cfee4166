/*
 * Tests TBaseForm mixed into a QMainWindow and into a QWidget. It checks the common title, font
 * and action list, and that window placement is kept only when a storage is set on JvFormStorage.
 */
#include "core/BaseFormM.h"
#include "core/FormStorage.h"
#include "platform/storage/AppStorage.h"

#include <QMainWindow>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class TTestMainForm : public QMainWindow, public TBaseForm {
public:
    TTestMainForm() : QMainWindow(nullptr), TBaseForm(this) {}
};

class TTestToolForm : public QWidget, public TBaseForm {
public:
    TTestToolForm() : QWidget(nullptr), TBaseForm(this) {}
};

} // namespace

TEST(BaseForm, GivesTheCommonLookAndKeepsNothingWithoutAStorage)
{
    TTestMainForm form;
    EXPECT_EQ(form.windowTitle(), "BaseForm");
    EXPECT_EQ(form.font().pixelSize(), 12);
    EXPECT_EQ(form.JvFormStorage().AppStoragePath(), "BaseForm\\");
    form.addAction("x");
    EXPECT_EQ(form.ActionList().size(), 1);
    form.show();
    form.close();
    // Without SetAppStorage, closing the form writes nothing under its path.
    EXPECT_TRUE(TAppStorage().ValueNames("BaseForm").isEmpty());
}

TEST(BaseForm, PlacementIsStoredUnderTheFormsPathAndRestored)
{
    TAppStorage storage;
    {
        TTestToolForm form;
        form.JvFormStorage().SetAppStorage(&storage);
        form.JvFormStorage().SetAppStoragePath("Forms\\TestToolForm\\");
        form.resize(333, 222);
        form.show();
        form.resize(345, 234);
        // The size at close (345×234), not the first size, is what is stored.
        form.close();
    }
    // The stored path gains a leading backslash in front of the form's path.
    EXPECT_TRUE(storage.ValueStored("\\Forms\\TestToolForm\\Geometry"));

    TTestToolForm again;
    again.JvFormStorage().SetAppStorage(&storage);
    again.JvFormStorage().SetAppStoragePath("Forms\\TestToolForm\\");
    // Showing the form restores the stored geometry.
    again.show();
    EXPECT_EQ(again.size(), QSize(345, 234));
}
