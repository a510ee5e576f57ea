# zlib is the independent encoder the inflate tests compare against; it is
# never linked into the system itself.
find_package(ZLIB REQUIRED)
set(VEXU_TEST_LIBS_cffc_jarlib ZLIB::ZLIB)
