/*
 * Connects to the X server for one capture, reads the root window as a single image and unpacks
 * its pixels to tightly packed RGB, using the channel masks that the image carries. The outputs
 * are written only once the image is there, and both ways out after connecting close the display.
 */
#include "ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdint>

namespace tev::test {

namespace {

// The 8-bit channel of a pixel under a channel mask of the visual.
unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    // Without a set bit there is no shift to find: countr_zero would return the full width of the
    // type.
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    // Full 5-bit 31 becomes 31 << 3 = 248; 10-bit 1023 becomes 1023 >> 2 = 255.
    return static_cast<unsigned char>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
}

} // namespace

bool CaptureScreen(int& width, std::vector<unsigned char>& rgb)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XImage* image = XGetWindowAttributes(display, root, &attributes)
                        ? XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)
                        : nullptr;
    if (image) {
        width = attributes.width;
        rgb.resize(size_t(attributes.width) * size_t(attributes.height) * 3);
        unsigned char* out = rgb.data();
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                *out++ = Channel(pixel, image->red_mask);
                *out++ = Channel(pixel, image->green_mask);
                *out++ = Channel(pixel, image->blue_mask);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return image != nullptr;
}

} // namespace tev::test
