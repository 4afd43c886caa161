// A deferred library is loaded at the first call of one of its functions;
// each function's first call, through its stub, gets its arguments as they
// were (integer and vector registers, and the vector count of a variadic
// call) and returns the function's own result.
extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/mem.h>
#include <libavutil/rational.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <link.h>
#include <string>

namespace {

bool Loaded(const char* library)
{
    struct Search {
        const char* name;
        bool found;
    } search{library, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            s->found = s->found || (info->dlpi_name && std::strstr(info->dlpi_name, s->name));
            return 0;
        },
        &search);
    return search.found;
}

TEST(DeferredLibraries, ALibraryComesWithTheFirstCallOfItsFunctionsWhichGetTheirArguments)
{
    EXPECT_FALSE(Loaded("/libavutil.so"));
    const AVRational third = av_d2q(1.0 / 3.0, 100);
    EXPECT_TRUE(Loaded("/libavutil.so"));
    EXPECT_EQ(third.num, 1);
    EXPECT_EQ(third.den, 3);
    for (int call = 0; call < 2; ++call) { // through the stub's loader, then straight
        char* text = av_asprintf("%.2f %d %s %.1f", 1.5, 7, "x", -2.25);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), "1.50 7 x -2.2");
        av_free(text);
    }
    EXPECT_EQ(av_cmp_q(AVRational{1, 2}, AVRational{2, 3}), -1);
}

} // namespace
