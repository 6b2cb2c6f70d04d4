# The imaging tests compare OpenCV's row bands with one thread (cv::setNumThreads).
target_link_libraries(test_${label} PRIVATE opencv_core)
target_include_directories(test_${label} SYSTEM PRIVATE ${OpenCV_INCLUDE_DIRS})
