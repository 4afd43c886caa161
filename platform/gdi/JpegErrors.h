#pragma once
// libjpeg reports a failure through error_exit, which must not return: it
// jumps back to the setjmp of the caller, who then destroys the codec object.

#include <csetjmp>
#include <cstdio> // jpeglib.h expects FILE and size_t declared

#include <jpeglib.h>

struct JpegErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] inline void JpegJumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1);
}

// Fills `e` and returns the manager to hang on the codec object. The
// library's messages are not printed: a damaged file is reported by the
// caller's result.
inline jpeg_error_mgr* SetUpJpegErrors(JpegErrorJump* e)
{
    jpeg_std_error(&e->mgr);
    e->mgr.error_exit = JpegJumpOut;
    e->mgr.output_message = [](j_common_ptr) {};
    return &e->mgr;
}
