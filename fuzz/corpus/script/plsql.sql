create or replace package body p as
  procedure x is begin null; end;
end;
/

  
/
update t set a = 1
