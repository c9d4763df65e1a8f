// XTRATEXT.DAT as found: loading stays in its buffers, every loaded text is zero-terminated, and
// saving then loading again gives the same texts. The coded form of every text is made as well.
#include "catalogue.h"
#include "extra_text_store.h"
#include "fuzz_support.h"

#include <cstdlib>
#include <cstring>

namespace {

std::vector<std::string> texts_of(const ExtraTextStore& store)
{
    std::vector<std::string> texts;
    for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot) {
        const char* text = store.text(slot);
        texts.push_back(text == nullptr ? std::string("<empty slot>") : std::string("=") + text);
    }
    return texts;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ScratchFolder folder;
    folder.write("XTRATEXT.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> loaded;
    {
        ExtraTextStore store("XTRATEXT.DAT");
        static_cast<void>(store.load()); // damaged or not, what it read is kept
        loaded = texts_of(store);
        TextBuffer coded;
        for (int slot = 0; slot < TEXT_ITEM_COUNT; ++slot)
            store.encode(text_item(slot).number, coded);
        if (store.save() != SaveResult::done)
            std::abort();
    }
    ExtraTextStore reloaded("XTRATEXT.DAT");
    if (reloaded.load() != LoadResult::done || texts_of(reloaded) != loaded)
        std::abort();
    return 0;
}
