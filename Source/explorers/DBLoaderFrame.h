#pragma once

class TDatabaseExplorerForm;

// The frame around every load of the schema tree: the wait cursor, drawing held, the tree's
// change event detached (the column list is not refilled for intermediate states), and at the
// end, also when the load raises, the shared schema rowset closed (for loaders that read it),
// the change event attached again, drawing and the cursor restored.
class TDBLoaderFrame {
public:
    TDBLoaderFrame(TDatabaseExplorerForm& form, bool closesSchemaDataSet);
    ~TDBLoaderFrame();
    TDBLoaderFrame(const TDBLoaderFrame&) = delete;
    TDBLoaderFrame& operator=(const TDBLoaderFrame&) = delete;

private:
    TDatabaseExplorerForm& m_form;
    const bool m_closesSchemaDataSet;
    const bool m_outer; // the outermost frame restores
};
