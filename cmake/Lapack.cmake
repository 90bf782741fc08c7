# LAPACK for the libraries (the eigenvalues of a real matrix, dgeev, and the BLAS routines it
# calls): the reference implementation, from Debian's static archives (liblapack-dev and
# libblas-dev), as the target `zorvo_lapack`.
#
# Not OpenBLAS: the libraries are linked into externals, which Max loads into its own process,
# and OpenBLAS starts its worker threads when it is loaded; they spin in sched_yield for a while
# and take cores from every other object (and Debian's liblapack.so.3 and libblas.so.3 resolve to
# OpenBLAS whenever its package is installed). The reference archives start no thread and pin
# the implementation whatever the system's BLAS alternative. Their symbols stay inside each
# shared object that links them (--exclude-libs), so another library's LAPACK in the same
# process neither takes their calls nor is taken by them. The benchmarks that compare with
# OpenBLAS link it themselves, ahead of these archives.
set(zorvo_lapack_dirs "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}" /usr/lib64 /usr/lib)
find_library(ZORVO_REFERENCE_LAPACK NAMES liblapack.a NO_DEFAULT_PATH
             PATHS ${zorvo_lapack_dirs} PATH_SUFFIXES lapack)
find_library(ZORVO_REFERENCE_BLAS NAMES libblas.a NO_DEFAULT_PATH
             PATHS ${zorvo_lapack_dirs} PATH_SUFFIXES blas)
# The archives are Fortran: its run-time library (the shared one of liblapack3's dependencies).
find_library(ZORVO_GFORTRAN NAMES gfortran libgfortran.so.5)
if(NOT ZORVO_REFERENCE_LAPACK OR NOT ZORVO_REFERENCE_BLAS OR NOT ZORVO_GFORTRAN)
  message(FATAL_ERROR "reference LAPACK and BLAS archives (lapack/liblapack.a, blas/libblas.a) and the "
                      "gfortran run-time library are needed: install liblapack-dev and libblas-dev")
endif()

add_library(zorvo_lapack INTERFACE)
target_link_libraries(zorvo_lapack INTERFACE "${ZORVO_REFERENCE_LAPACK}" "${ZORVO_REFERENCE_BLAS}"
                      "${ZORVO_GFORTRAN}" m)
target_link_options(zorvo_lapack INTERFACE "LINKER:--exclude-libs,liblapack.a:libblas.a")

# A benchmark that compares with OpenBLAS (cblas, LAPACK): OpenBLAS goes ahead of everything on
# its link line, so that the symbols the reference archives also define resolve to it.
function(zorvo_link_openblas_first target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(BLA_VENDOR OpenBLAS)
  find_package(BLAS REQUIRED)
  find_package(LAPACK REQUIRED)
  list(REMOVE_DUPLICATES LAPACK_LIBRARIES)
  target_link_options(${target} BEFORE PRIVATE ${LAPACK_LIBRARIES} ${BLAS_LIBRARIES})
endfunction()
