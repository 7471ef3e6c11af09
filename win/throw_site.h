// Where the last C++ exception was thrown, for the start-up failure box.
#pragma once

const void* LastThrowSite() noexcept;
