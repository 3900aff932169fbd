#include "gui/config/loader.h"

#include "base/log.h"
#include "gui/config/config_reader.h"
#include "gui/config/legacy.h"
#include "gui/config/location.h"
#include "gui/config/migrations.h"
#include "gui/file_ops/atomic_file.h"

#include <fmt/format.h>
#include <optional>

namespace merovane::config {
namespace {

constexpr std::string_view target = "merovane::config";
// Far above any settings file; keeps a stray huge file from being read whole.
constexpr std::size_t max_settings_file_size = 16 * 1024 * 1024;

std::optional<toml::table> parse_document(std::string_view text) {
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& e) {
        base::warn(target, "The configuration file is not valid TOML; using the defaults",
                   base::field("error", std::string(e.description())));
        return std::nullopt;
    }
}

// The settings of the document, or none when it is rejected (logged).
std::optional<Config> accepted_config(std::string_view text) {
    const Config defaults;
    auto document = parse_document(text);
    if (!document)
        return std::nullopt;

    std::uint32_t version;
    if (auto raw = schema_version_of(*document)) {
        version = *raw;
    } else if (auto v1 = read_config_v1(*document)) {
        // Only a file without a usable `version` is rebuilt; its other keys go.
        *document = rebuild_v1_table(*v1);
        version = 1;
    } else {
        base::warn(target, "Invalid configuration; it has no version this program can read");
        return std::nullopt;
    }

    // Version 6 was never released, so it is as unknown as any later one.
    if (version > current_schema_version) {
        base::warn(target, "Invalid configuration; version greater than maximum supported",
                   base::field("version", version),
                   base::field("max_supported", current_schema_version));
        return std::nullopt;
    }
    if (version == 0) {
        base::warn(target, "Invalid configuration; version 0 was never a settings schema",
                   base::field("version", version));
        return std::nullopt;
    }
    if (version < current_schema_version) {
        base::info("merovane::config::migrations",
                   fmt::format("Migrating app configuration settings from v{} to v{}", version,
                               current_schema_version));
        migrations::migrate(*document, version, defaults);
    }
    document->insert_or_assign("version", std::int64_t{current_schema_version});

    auto config = config_from_table(*document);
    if (!config) {
        base::warn(target, "Failed to parse raw configuration",
                   base::field("error", config.error()));
        return std::nullopt;
    }
    return std::move(config).value();
}

// The next save replaces a rejected file with the defaults; a copy beside it
// keeps what the user had (a file from a newer version, a hand edit gone
// wrong) so it can be mended and put back.
std::optional<std::filesystem::path> keep_rejected_file(const std::filesystem::path& path) {
    auto kept = path;
    kept += ".rejected";
    std::error_code error;
    std::filesystem::copy_file(path, kept, std::filesystem::copy_options::overwrite_existing,
                               error);
    if (error) {
        base::warn(target, "Could not keep a copy of the rejected configuration file",
                   base::field("config_path", path.string()),
                   base::field("error", error.message()));
        return std::nullopt;
    }
    base::warn(target, "The rejected configuration file is kept beside the new one",
               base::field("config_path", path.string()), base::field("kept_as", kept.string()));
    return kept;
}

} // namespace

bool is_valid_utf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t length;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            code = c & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

Config config_from_text(std::string_view text) {
    return accepted_config(text).value_or(Config{});
}

Config load_config(const Environment& env) {
    return load_config_telling_rejection(env).config;
}

LoadedConfig load_config_telling_rejection(const Environment& env) {
    auto path = config_dir(env);
    if (!path) {
        base::warn(target, "Couldn't get config filepath; creating new default configuration",
                   base::field("error", path.error()));
        return {};
    }
    // Saves killed midway leave their temporary files; ours are of no use now.
    (void)file_ops::remove_stale_temporary_files(*path, file_ops::OwnTemporaryFiles::Stale);
    std::error_code error;
    auto status = std::filesystem::status(*path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        base::info(target, "No configuration file found; creating a new default configuration");
        return {};
    }
    auto bytes = file_ops::read_file_bounded(*path, max_settings_file_size);
    std::string text;
    std::string read_error;
    // A file that is there but not a settings text is replaced by the
    // defaults at the next save like any rejected one, so it is kept too;
    // one that could not be read at all cannot be copied either.
    bool keep = true;
    if (bytes) {
        text.assign(bytes->begin(), bytes->end());
        if (!is_valid_utf8(text))
            read_error = "stream did not contain valid UTF-8";
    } else if (const auto* io = std::get_if<file_ops::IoError>(&bytes.error().reason)) {
        read_error = io->text;
        keep = false;
    } else {
        read_error = fmt::format("the file is larger than {} bytes", max_settings_file_size);
    }
    if (!read_error.empty()) {
        base::warn(target,
                   fmt::format("Failed to read configuration file at '{}'; creating a new "
                               "default configuration instead",
                               path->string()),
                   base::field("error", read_error));
        if (!keep)
            return {};
        return {Config{}, true, keep_rejected_file(*path)};
    }
    base::info(target, "Configuration file found", base::field("config_path", path->string()));
    auto config = accepted_config(text);
    if (!config)
        return {Config{}, true, keep_rejected_file(*path)};
    return {std::move(*config), false, std::nullopt};
}

} // namespace merovane::config
