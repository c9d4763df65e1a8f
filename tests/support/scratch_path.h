// A new folder of the test's own under the temporary folder, made by the system's own means.
#pragma once

#include <filesystem>

std::filesystem::path make_scratch_path();
