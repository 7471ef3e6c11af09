// The address of the most recent C++ throw in this thread, so that an error
// escaping start-up can name where it was raised.
#pragma once

const void* LastThrowSite() noexcept;
