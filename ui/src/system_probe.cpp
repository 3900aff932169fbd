/*
 * Gathers facts about the host from text files under /etc, /usr, /proc and /sys. probe_host is the
 * way in: it copies the facts that stay fixed from a static filled on the first call, then reads
 * the resident memory afresh. The parsers of os-release, cpuinfo, meminfo and pci.ids take text
 * rather than paths and share for_each_line and trim. A file that does not open, or a field that
 * is not found, leaves that fact out and the rest still gets filled in.
 */
#include "ui/system_probe.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace ui {
namespace {

// pci.ids is about 1.5 MB; nothing read here is larger.
constexpr std::size_t read_limit = 8U << 20;

// nullopt means the file did not open; an empty file gives an empty string. It reads until the
// data ends instead of asking for the size, since files under /proc report a size of 0.
std::optional<std::string> read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string out;
    char buffer[16384];
    // The last, partly filled block puts the stream in a failed state but still has a gcount, so
    // the loop tests the count. The limit is exactly 512 buffers, so longer text is cut at 8 MiB.
    while (out.size() < read_limit && in.read(buffer, sizeof buffer).gcount() > 0)
        out.append(buffer, static_cast<std::size_t>(in.gcount()));
    return out;
}

std::string_view trim(std::string_view s) {
    // The cast matters: isspace is undefined for a negative char, which a UTF-8 byte can be.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Lines come without their '\n', and a final newline adds no empty line after it. fn cannot stop
// the walk, so callers that want the first match keep a flag or a filled optional and ignore the
// lines that follow.
template <class Fn>
void for_each_line(std::string_view text, Fn&& fn) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        fn(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// os-release values may be quoted with " or ' and use backslash escapes.
std::string unquote(std::string_view v) {
    // Quotes come off only as a matching pair, and before the escapes are undone, so an escaped
    // quote inside survives: "A \"B\"" becomes A "B". A lone backslash at the very end is kept.
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size())
            ++i;
        out.push_back(v[i]);
    }
    return out;
}

// Reads the digits at the start and ignores what follows, so "16384 kB" gives 16384. No digits, or
// a number too large, gives nullopt.
std::optional<std::uint64_t> leading_number(std::string_view s) {
    s = trim(s);
    std::uint64_t n = 0;
    std::size_t digits = 0;
    for (const char c : s) {
        if (c < '0' || c > '9')
            break;
        // Tested before the multiplication and with 9 as the largest next digit, so neither the
        // product nor the sum can wrap. The last few values up to UINT64_MAX are refused along
        // with the larger ones.
        if (n > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return n;
}

// Looks at the first four characters only; callers pass whole lines where a name follows the id.
bool is_hex4(std::string_view s) {
    return s.size() >= 4 && std::all_of(s.begin(), s.begin() + 4, [](char c) {
               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
           });
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "0x8086\n" as sysfs writes it, as "8086".
std::optional<std::string> sysfs_id(const std::filesystem::path& file) {
    // A file holding nothing beyond the prefix counts as no id, the same as one that does not
    // open.
    auto text = read_text(file);
    if (!text)
        return std::nullopt;
    std::string_view v = trim(*text);
    if (v.starts_with("0x") || v.starts_with("0X"))
        v.remove_prefix(2);
    if (v.empty())
        return std::nullopt;
    return lower(v);
}

std::optional<std::string> uevent_driver(const std::filesystem::path& device) {
    std::optional<std::string> driver;
    if (auto text = read_text(device / "uevent"))
        for_each_line(*text, [&](std::string_view line) {
            if (line.starts_with("DRIVER="))
                driver = std::string(trim(line.substr(7)));
        });
    return driver;
}

} // namespace

// Blank lines, comments and lines without '=' are skipped. An empty value is dropped too, so it
// never replaces one set earlier; otherwise the last assignment of a key wins.
OsRelease parse_os_release(std::string_view text) {
    OsRelease r;
    std::optional<std::string> version_id;
    for_each_line(text, [&](std::string_view line) {
        line = trim(line);
        if (line.empty() || line.front() == '#')
            return;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            return;
        const auto key = line.substr(0, eq);
        std::string value = unquote(line.substr(eq + 1));
        if (value.empty())
            return;
        if (key == "NAME")
            r.name = std::move(value);
        else if (key == "VERSION")
            r.version = std::move(value);
        else if (key == "VERSION_ID")
            version_id = std::move(value);
    });
    // Decided after the walk, so the order of the two lines in the file does not matter.
    // VERSION="" counts as missing and falls back as well.
    if (!r.version)
        r.version = std::move(version_id);
    return r;
}

// Counts distinct pairs of physical id and core id, so threads sharing a core count once: two
// packages of 4 cores with 2 threads each list 16 processors and give 8. If no entry names a core,
// the number of processor lines is used, and without those the result is nullopt.
std::optional<std::uint64_t> count_cpu_cores(std::string_view cpuinfo) {
    std::set<std::pair<std::string, std::string>> cores;
    std::uint64_t processors = 0;
    std::string physical;
    // Whether the entry named its core, and which (an empty id is one).
    bool has_core = false;
    std::string core;
    const auto end_entry = [&] {
        if (has_core)
            cores.emplace(physical, core);
        physical.clear();
        has_core = false;
        core.clear();
    };
    for_each_line(cpuinfo, [&](std::string_view line) {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (trim(line).empty())
                end_entry();
            return;
        }
        const auto key = trim(line.substr(0, colon));
        const auto value = std::string(trim(line.substr(colon + 1)));
        if (key == "processor")
            ++processors;
        else if (key == "physical id")
            physical = value;
        else if (key == "core id") {
            has_core = true;
            core = value;
        }
    });
    // The last entry may have no blank line after it. If it had one, has_core is already false and
    // this adds nothing.
    end_entry();
    if (!cores.empty())
        return cores.size();
    if (processors > 0)
        return processors;
    return std::nullopt;
}

// The first line with a non-empty value wins; the text repeats the name for each processor.
std::optional<std::string> cpu_model_name(std::string_view cpuinfo) {
    std::optional<std::string> name;
    for_each_line(cpuinfo, [&](std::string_view line) {
        if (name || !line.starts_with("model name"))
            return;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::string_view v = trim(line.substr(colon + 1));
        if (!v.empty())
            name = std::string(v);
    });
    return name;
}

std::optional<std::uint64_t> kib_field_bytes(std::string_view text, std::string_view key) {
    std::optional<std::uint64_t> bytes;
    for_each_line(text, [&](std::string_view line) {
        // The colon must follow the key directly, so a longer field name that merely begins with
        // the key does not match.
        if (bytes || !line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':')
            return;
        // Saturates where the product would wrap. A line whose number cannot be read leaves bytes
        // empty, so a later match can still fill it.
        if (const auto kib = leading_number(line.substr(key.size() + 1)))
            bytes = *kib > UINT64_MAX / 1024 ? UINT64_MAX : *kib * 1024;
    });
    return bytes;
}

// Relies on the layout of pci.ids: vendors start at column 0, their devices follow behind one tab
// and subsystems behind two. The result joins both names, and a known vendor without the device
// gives nullopt.
std::optional<std::string> pci_device_name(std::string_view pci_ids, std::string_view vendor,
                                           std::string_view device) {
    const std::string want_vendor = lower(vendor);
    const std::string want_device = lower(device);
    std::optional<std::string> vendor_name;
    std::optional<std::string> found;
    bool in_vendor = false;
    bool done = false;
    for_each_line(pci_ids, [&](std::string_view line) {
        if (done || line.empty() || line.front() == '#')
            return;
        if (line.starts_with("C ")) { // the device classes follow the vendors
            done = true;
            return;
        }
        if (line.front() != '\t') {
            // The next unindented line closes the wanted vendor's block. Going on would let the
            // same device id under another vendor match.
            if (in_vendor) {
                done = true;
                return;
            }
            if (is_hex4(line) && lower(line.substr(0, 4)) == want_vendor) {
                in_vendor = true;
                vendor_name = std::string(trim(line.substr(4)));
            }
            return;
        }
        if (!in_vendor || line.starts_with("\t\t"))
            return;
        const auto entry = line.substr(1);
        if (is_hex4(entry) && lower(entry.substr(0, 4)) == want_device) {
            found = *vendor_name + " " + std::string(trim(entry.substr(4)));
            done = true;
        }
    });
    return found;
}

// Gives "name (driver)" for each card, joined by ", ". Ids that pci_ids does not list appear as
// "vendor:device", a card with only a driver shows just that, and one with neither is left out.
std::string graphics_adapters(const std::filesystem::path& drm, std::string_view pci_ids) {
    std::error_code ec;
    std::vector<std::filesystem::path> cards;
    // The error_code forms keep a missing directory from throwing: the loop does not run and the
    // result is empty.
    for (std::filesystem::directory_iterator it(drm, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // card0, card1 ...; card0-HDMI-A-1 and the like are its connectors.
        if (name.starts_with("card") && name.size() > 4 &&
            std::all_of(name.begin() + 4, name.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
            cards.push_back(it->path());
    }
    // Directory order is unspecified, so sorting keeps the text stable. The order is by
    // characters: card10 comes before card2.
    std::sort(cards.begin(), cards.end());
    std::string out;
    for (const auto& card : cards) {
        const auto device = card / "device";
        const auto vendor = sysfs_id(device / "vendor");
        const auto model = sysfs_id(device / "device");
        const auto driver = uevent_driver(device);
        std::string entry;
        if (vendor && model)
            entry = pci_device_name(pci_ids, *vendor, *model).value_or(*vendor + ":" + *model);
        if (driver)
            entry = entry.empty() ? *driver : entry + " (" + *driver + ")";
        if (entry.empty())
            continue;
        if (!out.empty())
            out += ", ";
        out += entry;
    }
    return out;
}

namespace {

// What stays as it is while the program runs: read once, since About asks
// every few seconds and pci.ids alone is about 1.5 MB.
HostFacts probe_fixed_facts() {
    HostFacts f;
    auto os = read_text("/etc/os-release");
    if (!os)
        os = read_text("/usr/lib/os-release");
    if (os)
        f.os = parse_os_release(*os);
    if (const auto cpu = read_text("/proc/cpuinfo")) {
        f.cpu_model = cpu_model_name(*cpu);
        f.cpu_cores = count_cpu_cores(*cpu);
    }
    if (const auto mem = read_text("/proc/meminfo"))
        f.total_memory_bytes = kib_field_bytes(*mem, "MemTotal");
    // Stays empty when neither file opens, and the cards are then listed by their ids.
    std::string ids;
    for (const char* path : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"})
        if (auto text = read_text(path)) {
            ids = std::move(*text);
            break;
        }
    f.graphics_adapters = graphics_adapters("/sys/class/drm", ids);
    return f;
}

} // namespace

HostFacts probe_host() {
    // Initialised on the first call, and just once even when threads race to it. The copy below
    // lets each call set its own resident_bytes.
    static const HostFacts fixed = probe_fixed_facts();
    HostFacts f = fixed;
    if (const auto status = read_text("/proc/self/status"))
        f.resident_bytes = kib_field_bytes(*status, "VmRSS");
    return f;
}

} // namespace ui
