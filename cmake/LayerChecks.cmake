# Each layer library links on its own with every one of its objects and only the layers below
# it, so a call from a layer into one above it (the engine into the dialog, the workbook import
# into the prompt lists, the dialog into the application object) fails the build with an
# undefined reference. The programs are built and never run.
set(SONIMER_LAYER_CHECK_MAIN ${CMAKE_CURRENT_LIST_DIR}/LayerCheckMain.cpp)

function(sonimer_layer_check layer)
    add_executable(${layer}_links_alone ${SONIMER_LAYER_CHECK_MAIN})
    target_link_libraries(${layer}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
endfunction()

# The readers are an archive only when their sources are there.
if(SONIMER_XLS_SOURCES)
    sonimer_layer_check(sonimer_xls)
endif()
sonimer_layer_check(sonimer_engine)
sonimer_layer_check(sonimer_workbook)
sonimer_layer_check(sonimer_recording)
sonimer_layer_check(sonimer_gui)
sonimer_layer_check(sonimer_app)
