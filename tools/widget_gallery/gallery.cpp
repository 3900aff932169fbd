/*
 * Keeps the gallery's pages in one list, created on first use because pages register during static
 * initialisation, and sorted again after each addition.
 */
#include "gallery.h"

#include <algorithm>

namespace gallery {
namespace {

std::vector<Page>& registry() {
    static std::vector<Page> all;
    return all;
}

} // namespace

void add_page(Page page) {
    auto& all = registry();
    all.push_back(std::move(page));
    std::stable_sort(all.begin(), all.end(), [](const Page& a, const Page& b) {
        return a.order != b.order ? a.order < b.order : a.title < b.title;
    });
}

const std::vector<Page>& pages() {
    return registry();
}

} // namespace gallery
