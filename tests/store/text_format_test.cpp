/*
 * Checks Filled, which puts values into %s and %d places in turn. Places without a value and other
 * percent signs stay as written, extra values are dropped, and a % inside a value is never filled.
 */
#include "store/text_format.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(TextFormat, placesAreFilledInTurn_andTheRestStaysAsWritten) {
    EXPECT_EQ(Filled("删除【%s】中所有的类型", std::string("编程资料")), "删除【编程资料】中所有的类型");
    EXPECT_EQ(Filled("新加[%d],未覆盖[%d],覆盖[%d]", 3, 0, -1), "新加[3],未覆盖[0],覆盖[-1]");
    EXPECT_EQ(Filled("%s and %d", "x"), "x and %d") << "a place without a value stays";
    EXPECT_EQ(Filled("100% %x %", 7), "100% %x %") << "a percent sign that is no place stays";
    EXPECT_EQ(Filled("%d%d", 1, 2, 3), "12") << "values beyond the places are not used";
    EXPECT_EQ(Filled("%s", std::string("%d")), "%d") << "a value is never read as a pattern";
}

}  // namespace
}  // namespace quillet
