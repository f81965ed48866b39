#pragma once
// The message of the ImagingError an operation throws, or "no error".

#include "imaging/Bitmap.h"

#include <string>

template <class Operation>
std::string ErrorOf(Operation operation) {
    try {
        operation();
    } catch (const ImagingError& error) {
        return error.what();
    }
    return "no error";
}
