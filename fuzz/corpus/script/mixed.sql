select * from dual;
-- a remark
REM another
/* a comment */ create table t (a number);
begin
  null;
end;
/
/* open comment
