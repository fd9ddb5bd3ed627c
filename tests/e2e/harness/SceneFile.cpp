/*
 * Reads a scene file of name = value lines from the content directory into a map keyed by
 * "element.key", and keeps each element in the order it first appears. A name repeated on several
 * lines collects its values in order. Values is the one lookup that Number, Position, Has and
 * ElementsWith build on. ScreenX and ScreenY move scene coordinates onto screen pixels, so that
 * scene point 0,0 lands on pixel 512,384.
 */
#include "SceneFile.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kHalfWidth = 512;
constexpr int kHalfHeight = 384;

// Drops blanks and carriage returns at both ends, and also semicolons at the end: "  10; " becomes
// "10", and an all-blank text gives "".
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return "";
    }
    const size_t last = text.find_last_not_of(" \t\r;");
    return last < first ? "" : text.substr(first, last - first + 1);
}

} // namespace

int ScreenX(float sceneX) {
    // int() cuts toward zero before the shift: 10.7 gives 522, and -3.5 gives 509.
    return int(sceneX) + kHalfWidth;
}

int ScreenY(float sceneY) {
    return int(sceneY) + kHalfHeight;
}

// A file that cannot be opened gives no lines and so an empty scene. Lines that are empty, start
// with '#' or have no '=' are skipped, as are names with no dot or a dot first.
SceneFile::SceneFile(const std::string& relative) {
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/../content/" + relative);
    std::string line;
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) {
            continue;
        }
        const std::string name = Trim(line.substr(0, equals));
        const size_t dot = name.find('.');
        if (dot == std::string::npos || dot == 0) {
            continue;
        }
        const std::string element = name.substr(0, dot);
        if (std::find(elements.begin(), elements.end(), element) == elements.end()) {
            elements.push_back(element);
        }
        // Each line appends, so the Nth line of one name becomes index N-1 for Number.
        values[name].push_back(Trim(line.substr(equals + 1)));
    }
}

const std::vector<std::string>& SceneFile::Values(const std::string& element, const std::string& key) const {
    // Static, so the reference returned for an absent name stays valid after the call.
    static const std::vector<std::string> kNone;
    const auto found = values.find(element + "." + key);
    return found == values.end() ? kNone : found->second;
}

float SceneFile::Number(const std::string& element, const std::string& key, size_t index,
                        float fallback) const {
    const auto& list = Values(element, key);
    if (index >= list.size()) {
        return fallback;
    }
    char* end = nullptr;
    const float number = std::strtof(list[index].c_str(), &end);
    // An unmoved end means no digits were read: "abc" gives the fallback, while "12px" gives 12.
    return end == list[index].c_str() ? fallback : number;
}

ScenePoint SceneFile::Position(const std::string& element) const {
    // The first two lines of element.Position give x and y, and a missing or unreadable one falls
    // back on its own.
    return ScenePoint{Number(element, "Position", 0), Number(element, "Position", 1)};
}

bool SceneFile::Has(const std::string& element, const std::string& key) const {
    return values.count(element + "." + key) > 0;
}

std::vector<std::string> SceneFile::ElementsWith(const std::string& key) const {
    std::vector<std::string> out;
    // Walks the element list instead of the map, so the result keeps file order.
    for (const std::string& element : elements) {
        if (Has(element, key)) {
            out.push_back(element);
        }
    }
    return out;
}
