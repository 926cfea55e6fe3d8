! The straightforward reader of test.dat: the two counts, then 52 values an
! event by list-directed READ, as a Fortran program reads them. The yardstick
! of bench/input/number_forms.sh; prints the events read and their sum.
program straightforward_read
  implicit none
  real :: evt(52)
  double precision :: total
  integer :: nsig, nbkgd, nevt
  open(10, file='test.dat', status='old', action='read')
  read(10, *) nsig, nbkgd
  total = 0
  do nevt = 0, nsig + nbkgd - 1
    read(10, *, end=9) evt
    total = total + sum(evt)
  end do
9 close(10)
  print *, nevt, total
end program straightforward_read
