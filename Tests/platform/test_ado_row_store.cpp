// The row store: one thread appends rows while another reads the rows already published.
#include "platform/ado/AdoRowStore.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

TEST(AdoRowStore, AReaderSeesEveryPublishedRowWhileTheWriterGrowsAndForgetsWhatWasRead)
{
    constexpr int kRows = 300000; // hundreds of blocks and dozens of byte chunks
    TAdoRowStore store(2);
    const auto textOf = [](int row) { return "row " + std::to_string(row) + std::string(size_t(row % 200), 'x'); };
    std::thread writer([&] {
        for (int row = 0; row < kRows; ++row) {
            store.BeginRow();
            store.SetInt(0, row);
            const std::string text = textOf(row);
            store.SetBytes(1, TAdoCellKind::Text, text.data(), text.size());
            store.EndRow();
            if (row % 97 == 0)
                store.Publish();
        }
        store.Publish();
    });
    int64_t next = 0;
    int mismatches = 0;
    while (next < kRows) {
        const int64_t published = store.RowCount();
        for (; next < published; ++next) {
            const auto [bytes, size] = store.Bytes(next, 1);
            if (store.Kind(next, 0) != TAdoCellKind::Int || store.Int(next, 0) != next
                || std::string(bytes, size) != textOf(int(next)))
                ++mismatches;
        }
        // As a forward-only cursor does, beside the writer.
        store.ReleaseRowsBefore(next);
    }
    writer.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(store.FirstKeptRow(), (kRows - 1) / 1024 * 1024);
}
