// The test program is not linked with libpng: the few calls the screenshot
// writer and the tests make are forwarded to the shared library, loaded on
// first use.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// Resolves one libpng function by name. The static handle means dlopen runs once, and its outcome,
// a failure included, is kept for later calls. A missing library and a missing symbol end alike,
// with a message naming the function and then abort, so callers never get null.
void* symbol(const char* name) {
    static void* lib = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
    void* f = lib ? dlsym(lib, name) : nullptr;
    if (!f) {
        std::fprintf(stderr, "png_shim: %s not available\n", name);
        std::abort();
    }
    return f;
}

}  // namespace

int png_image_write_to_file(png_imagep image, const char* file, int convert_to_8bit, const void* buffer,
                            png_int_32 row_stride, const void* colormap) {
    using Fn = decltype(&png_image_write_to_file);
    // Looked up through the library's own handle, so dlsym finds libpng's function and not this
    // one of the same name, which would call itself without end. The static keeps the pointer
    // after the first call.
    static Fn f = reinterpret_cast<Fn>(symbol("png_image_write_to_file"));
    return f(image, file, convert_to_8bit, buffer, row_stride, colormap);
}

void png_image_free(png_imagep image) {
    using Fn = decltype(&png_image_free);
    static Fn f = reinterpret_cast<Fn>(symbol("png_image_free"));
    f(image);
}

int png_image_begin_read_from_file(png_imagep image, const char* file_name) {
    using Fn = decltype(&png_image_begin_read_from_file);
    static Fn f = reinterpret_cast<Fn>(symbol("png_image_begin_read_from_file"));
    return f(image, file_name);
}

int png_image_finish_read(png_imagep image, png_const_colorp background, void* buffer, png_int_32 row_stride,
                          void* colormap) {
    using Fn = decltype(&png_image_finish_read);
    static Fn f = reinterpret_cast<Fn>(symbol("png_image_finish_read"));
    return f(image, background, buffer, row_stride, colormap);
}
