#include "reader_fixture.h"

namespace rtaf::testing {

std::string rstrip(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace rtaf::testing
