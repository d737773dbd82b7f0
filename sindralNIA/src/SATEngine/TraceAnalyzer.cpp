// Core extraction: the trace is read from its last line (the empty clause) to its first, keeping
// only the ids of clauses that the refutation still needs.

#include "sindral/SATEngine/TraceAnalyzer.hpp"

#include "support/Fatal.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace sindral {

TraceAnalyzer::TraceAnalyzer(unsigned n) : inCore(static_cast<int32_t>(n + 1), 0), numInputClauses(n) {
    pendingIds.reserve(1024);
}

void TraceAnalyzer::addParent(unsigned p) {
    if (p <= numInputClauses) {
        if (inCore[static_cast<int32_t>(p)] == 0) {
            inCore[static_cast<int32_t>(p)] = 1;
            ++coreSize;
        }
    } else {
        pendingIds.insert(p);
    }
}

namespace {
bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Reads the next token of [p, end); false at the end.
bool nextToken(const char*& p, const char* end, const char*& tokBegin, const char*& tokEnd) {
    while (p < end && isSpace(*p)) ++p;
    if (p == end) return false;
    tokBegin = p;
    while (p < end && !isSpace(*p)) ++p;
    tokEnd = p;
    return true;
}

bool readNumber(const char* b, const char* e, unsigned long& out) {
    if (b == e) return false;
    unsigned long v = 0;
    for (const char* q = b; q < e; ++q) {
        if (*q < '0' || *q > '9') return false;
        v = v * 10 + static_cast<unsigned long>(*q - '0');
    }
    out = v;
    return true;
}
}  // namespace

void TraceAnalyzer::processLine(const char* p, const char* end, bool first) {
    const char *tb, *te;
    unsigned long id;
    if (!nextToken(p, end, tb, te) || !readNumber(tb, te, id)) return;
    if (first) pendingIds.insert(static_cast<unsigned>(id));
    currentId = static_cast<unsigned>(id);
    currentNeeded = pendingIds.count(currentId) != 0;
    if (nextToken(p, end, tb, te) && te - tb == 1 && *tb == '*') {
        unsigned long parent;
        while (nextToken(p, end, tb, te) && readNumber(tb, te, parent) && parent != 0)
            if (currentNeeded) addParent(static_cast<unsigned>(parent));
    } else if (currentNeeded && currentId >= 1 && currentId <= numInputClauses) {
        // A needed input clause (the refutation's last line may be an input clause itself).
        addParent(currentId);
    }
    if (currentNeeded) pendingIds.erase(currentId);
    if (currentId == 1) finished = true;
}

int TraceAnalyzer::processTrace(const std::string& path) {
    std::string file = path + ".trc";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!f) support::fatalRaw("Error number is " + std::to_string(errno) + "\nunknown");
    if (std::fseek(f.get(), 0, SEEK_END) != 0) support::fatalRaw("Error number is " + std::to_string(errno) + "\nunknown");
    long pos = std::ftell(f.get());
    constexpr long chunk = 1048576;
    std::string tail;     // The start of the text not yet split into lines, read later from the file.
    std::string buffer;
    bool first = true;
    finished = false;
    while (!finished) {
        long len = pos < chunk ? pos : chunk;
        pos -= len;
        buffer.resize(static_cast<size_t>(len));
        if (len > 0) {
            std::fseek(f.get(), pos, SEEK_SET);
            if (std::fread(buffer.data(), 1, static_cast<size_t>(len), f.get()) != static_cast<size_t>(len))
                support::fatalRaw("Error number is " + std::to_string(errno) + "\nunknown");
        }
        buffer += tail;
        // Lines of buffer from the last to the first; the first piece is complete only at the
        // start of the file.
        size_t lineEnd = buffer.size();
        for (;;) {
            size_t nl = lineEnd == 0 ? std::string::npos : buffer.rfind('\n', lineEnd - 1);
            if (nl == std::string::npos) break;
            if (lineEnd > nl + 1) {
                processLine(buffer.data() + nl + 1, buffer.data() + lineEnd, first);
                first = false;
                if (finished) break;
            }
            lineEnd = nl;
        }
        if (finished) break;
        if (pos == 0) {
            if (lineEnd > 0) processLine(buffer.data(), buffer.data() + lineEnd, first);
            break;
        }
        tail.assign(buffer, 0, lineEnd);
    }
    return coreSize;
}

}  // namespace sindral
