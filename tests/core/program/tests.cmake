# The archive's tests compare what it holds with its manifest and items.
sx_build_path(test_${label} PRIVATE SX_ARCHIVE_MANIFEST ${SX_ARCHIVE_MANIFEST})
sx_build_path(test_${label} PRIVATE SX_ARCHIVE_ITEMS ${SX_ARCHIVE_ITEMS})
sx_build_path(test_${label} PRIVATE SX_ARCHIVE_GENERATED_ITEMS ${SX_ARCHIVE_GENERATED_ITEMS})
