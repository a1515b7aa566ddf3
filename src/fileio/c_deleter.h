#pragma once
// The deleter of a C library's object for std::unique_ptr: the library's own function that frees
// it, named where the pointer is declared. A function that takes more than the pointer, or one of
// the standard library (whose address a program may not take), gets a small wrapper of its own.
//   std::unique_ptr<JxlDecoder, fileio::CDeleter<JxlDecoderDestroy>> decoder(JxlDecoderCreate(nullptr));

namespace fileio {

template <auto Free>
struct CDeleter {
    template <class T>
    void operator()(T* object) const {
        Free(object);
    }
};

}  // namespace fileio
