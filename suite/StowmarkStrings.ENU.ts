<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name></name>
    <message id="104">
        <source>Windows 通信端口初始化失败。</source>
        <translation>Windows sockets initialization failed.</translation>
    </message>
    <message id="138">
        <source>OrvanePACS</source>
        <translation>OrvanePACS</translation>
    </message>
    <message id="140">
        <source>命令应答超时，请检查Relayhouse，是否继续等待？</source>
        <translation>The command was not answered in time. Please check Relayhouse. Keep waiting?</translation>
    </message>
    <message id="160">
        <source>（严重错误！）没有找到PATIENT LIST设备！系统配置错误！</source>
        <translation>(Serious error!) The PATIENT LIST device was not found! The system configuration is wrong!</translation>
    </message>
    <message id="175">
        <source>病人信息被修改，是否保存？</source>
        <translation>The patient information has been changed. Save it?</translation>
    </message>
    <message id="177">
        <source>下一步：请选择一查询项目开始定义新公式。</source>
        <translation>Next: choose a query item to start defining a new expression.</translation>
    </message>
    <message id="178">
        <source>下一步：请选择一关系运算符。</source>
        <translation>Next: choose a relational operator.</translation>
    </message>
    <message id="179">
        <source>下一步：请输入值结束公式，或选择逻辑符。</source>
        <translation>Next: enter a value to finish the expression, or choose a logical operator.</translation>
    </message>
    <message id="180">
        <source>表达式非法！该表达式无效！</source>
        <translation>Invalid expression! The expression cannot be used!</translation>
    </message>
    <message id="194">
        <source>建立进程失败！检查程序是否存在？</source>
        <translation>Creating the process failed! Does the program exist?</translation>
    </message>
    <message id="219">
        <source>您确认要删除所选数据吗？</source>
        <translation>Are you sure you want to delete the chosen data?</translation>
    </message>
    <message id="237">
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message id="251">
        <source>大图标(&amp;G)</source>
        <translation>Lar&amp;ge Icons</translation>
    </message>
    <message id="257">
        <source>建立临时文件失败！</source>
        <translation>Creating a temporary file failed!</translation>
    </message>
    <message id="283">
        <source>OLE 程序初始化失败。请确认 OLE 库程序是正确的版本。</source>
        <translation>OLE initialization failed. Make sure that the OLE libraries are the correct version.</translation>
    </message>
    <message id="285">
        <source>COM调用错误！&#13;&#10;错误码：%ld&#13;&#10;详细内容：%s</source>
        <translation>COM call error!&#13;&#10;Error code: %ld&#13;&#10;Details: %s</translation>
    </message>
    <message id="286">
        <source>Relayhouse COM对象建立失败！</source>
        <translation>Failed to create the Relayhouse COM object!</translation>
    </message>
    <message id="312">
        <source>光盘刻录软件启动失败！</source>
        <translation>Starting the disc burning program failed!</translation>
    </message>
    <message id="313">
        <source>启动维护模块失败，请检查程序是否存在？&#13;&#10;文件名：%s</source>
        <translation>Starting the maintenance module failed. Does the program exist?&#13;&#10;File name: %s</translation>
    </message>
    <message id="319">
        <source>正在读取HIS病人信息，请稍候...</source>
        <translation>Reading patient information from the HIS, please wait...</translation>
    </message>
    <message id="320">
        <source>HIS信息控件(GetInfo)建立失败！检查是否安装或注册信息是否正确！</source>
        <translation>Failed to create the HIS information control (GetInfo)! Check that it is installed and registered correctly!</translation>
    </message>
    <message id="322">
        <source>RIS信息COM对象建立失败！检查是否安装或注册信息是否正确！</source>
        <translation>Failed to create the RIS information COM object! Check that it is installed and registered correctly!</translation>
    </message>
    <message id="325">
        <source>所做配置修改在下次运行软件时生效！</source>
        <translation>The configuration changes take effect the next time the program runs!</translation>
    </message>
    <message id="348">
        <source>系统参数配置</source>
        <translation>System Settings</translation>
    </message>
    <message id="350">
        <source>Casebook COM 对象建立失败！</source>
        <translation>Failed to create the Casebook COM object!</translation>
    </message>
    <message id="360">
        <source>    您没有输入任何条件，将查询所有记录，如果记录较多，所需时间较长，您确认继续查询吗？</source>
        <translation>    You have entered no condition, so all records will be queried. With many records this takes a long time. Do you really want to continue?</translation>
    </message>
    <message id="363">
        <source>您确认要清除光盘“%s”--“%s”的图像吗？</source>
        <translation>Are you sure you want to clear the images of disc “%s”--“%s”?</translation>
    </message>
    <message id="364">
        <source>您确认要清除光盘“%s”中的图像吗？</source>
        <translation>Are you sure you want to clear the images on disc “%s”?</translation>
    </message>
    <message id="366">
        <source>是否重新从设备中查询病人信息？&#13;&#10;&lt;是&gt;：重新查询，所需时间较长。&#13;&#10;&lt;否&gt;：不重新查询设备，取上次查询缓存信息</source>
        <translation>Query the patient information from the device again?&#13;&#10;&lt;Yes&gt;: query again, which takes longer.&#13;&#10;&lt;No&gt;: do not query the device; use the information cached by the last query</translation>
    </message>
    <message id="600">
        <source>查询条件中不能包含“;~;”：%s</source>
        <translation>A query condition cannot contain “;~;”: %s</translation>
    </message>
    <message id="602">
        <source>诊断报告</source>
        <translation>Diagnostic Report</translation>
    </message>
    <message id="603">
        <source>当前用户：%s</source>
        <translation>Current user: %s</translation>
    </message>
    <message id="604">
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message id="605">
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message id="606">
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message id="607">
        <source>查询(&amp;Q)</source>
        <translation>&amp;Query</translation>
    </message>
    <message id="608">
        <source>设备(&amp;D)</source>
        <translation>&amp;Device</translation>
    </message>
    <message id="609">
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message id="610">
        <source>返回上级(&amp;U)</source>
        <translation>&amp;Up One Level</translation>
    </message>
    <message id="611">
        <source>刷新(&amp;R)&#9;F5</source>
        <translation>&amp;Refresh&#9;F5</translation>
    </message>
    <message id="612">
        <source>全部刷新(&amp;A)</source>
        <translation>Refresh &amp;All</translation>
    </message>
    <message id="613">
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message id="614">
        <source>删除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message id="615">
        <source>病人信息(&amp;I)</source>
        <translation>Patient &amp;Information</translation>
    </message>
    <message id="616">
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message id="617">
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message id="618">
        <source>关于 Stowmark(&amp;A)...</source>
        <translation>&amp;About Stowmark...</translation>
    </message>
    <message id="619">
        <source>上一页</source>
        <translation>Previous Page</translation>
    </message>
    <message id="620">
        <source>下一页</source>
        <translation>Next Page</translation>
    </message>
    <message id="621">
        <source>首页</source>
        <translation>First Page</translation>
    </message>
    <message id="622">
        <source>末页</source>
        <translation>Last Page</translation>
    </message>
    <message id="623">
        <source>第 %d/%d 页，共 %d 项</source>
        <translation>Page %d/%d, %d items</translation>
    </message>
    <message id="624">
        <source>正在读取...</source>
        <translation>Reading...</translation>
    </message>
    <message id="625">
        <source>读取失败：%s</source>
        <translation>Reading failed: %s</translation>
    </message>
    <message id="626">
        <source>查询栏(&amp;B)</source>
        <translation>Query &amp;Bar</translation>
    </message>
    <message id="627">
        <source>缩略图(&amp;T)</source>
        <translation>&amp;Thumbnails</translation>
    </message>
    <message id="628">
        <source>信息模式</source>
        <translation>Information Mode</translation>
    </message>
    <message id="629">
        <source>标准[病人]</source>
        <translation>Standard [Patient]</translation>
    </message>
    <message id="630">
        <source>增强[病人]</source>
        <translation>Extended [Patient]</translation>
    </message>
    <message id="631">
        <source>增强[检查]</source>
        <translation>Extended [Study]</translation>
    </message>
    <message id="632">
        <source>增强[报告]</source>
        <translation>Extended [Report]</translation>
    </message>
    <message id="633">
        <source>复制到</source>
        <translation>Copy To</translation>
    </message>
    <message id="634">
        <source>清除光盘图像(&amp;L)...</source>
        <translation>C&amp;lear Disc Images...</translation>
    </message>
    <message id="635">
        <source>光盘数据恢复(&amp;R)</source>
        <translation>&amp;Restore Disc Data</translation>
    </message>
    <message id="636">
        <source>删除映射设备数据</source>
        <translation>Delete Mapped Device Data</translation>
    </message>
    <message id="637">
        <source>显示图像(&amp;D)</source>
        <translation>&amp;Display Images</translation>
    </message>
    <message id="638">
        <source>书写诊断报告(&amp;W)</source>
        <translation>&amp;Write Diagnostic Report</translation>
    </message>
    <message id="639">
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message id="640">
        <source>检查号</source>
        <translation>Study No.</translation>
    </message>
    <message id="641">
        <source>男</source>
        <translation>Male</translation>
    </message>
    <message id="642">
        <source>女</source>
        <translation>Female</translation>
    </message>
    <message id="643">
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message id="644">
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message id="645">
        <source>查询</source>
        <translation>Query</translation>
    </message>
    <message id="646">
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message id="647">
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message id="648">
        <source>昨天</source>
        <translation>Yesterday</translation>
    </message>
    <message id="649">
        <source>设备类型</source>
        <translation>Modality</translation>
    </message>
    <message id="650">
        <source>最近</source>
        <translation>Last</translation>
    </message>
    <message id="651">
        <source>天</source>
        <translation>days</translation>
    </message>
    <message id="652">
        <source>病人姓名：</source>
        <translation>Patient name:</translation>
    </message>
    <message id="653">
        <source>病人编号：</source>
        <translation>Patient ID:</translation>
    </message>
    <message id="654">
        <source>检查号：</source>
        <translation>Study No.:</translation>
    </message>
    <message id="655">
        <source>检查部位：</source>
        <translation>Body part:</translation>
    </message>
    <message id="656">
        <source>传输时间：</source>
        <translation>Transfer time:</translation>
    </message>
    <message id="657">
        <source>光盘号：</source>
        <translation>Disc No.:</translation>
    </message>
    <message id="658">
        <source>设备类型：</source>
        <translation>Modality:</translation>
    </message>
    <message id="659">
        <source>保存设备条件(&amp;S)</source>
        <translation>&amp;Save Device Conditions</translation>
    </message>
    <message id="660">
        <source>高级(&amp;A)&gt;&gt;</source>
        <translation>&amp;Advanced&gt;&gt;</translation>
    </message>
    <message id="661">
        <source>病人姓名、病人编号、检查部位、传输时间和检查号按“包含”匹配。</source>
        <translation>Patient name, patient ID, body part, transfer time and study number match when they “contain” the text.</translation>
    </message>
    <message id="662">
        <source>条件查询</source>
        <translation>Condition Query</translation>
    </message>
    <message id="663">
        <source>高级查询</source>
        <translation>Advanced Query</translation>
    </message>
    <message id="664">
        <source>查询项目</source>
        <translation>Query Items</translation>
    </message>
    <message id="666">
        <source>值：</source>
        <translation>Value:</translation>
    </message>
    <message id="667">
        <source>复位本公式</source>
        <translation>Reset This Expression</translation>
    </message>
    <message id="668">
        <source>全部清空(&amp;A)</source>
        <translation>Clear &amp;All</translation>
    </message>
    <message id="669">
        <source>公式：</source>
        <translation>Expression:</translation>
    </message>
    <message id="672">
        <source>打开图像</source>
        <translation>Open Images</translation>
    </message>
    <message id="673">
        <source>打开报告</source>
        <translation>Open Report</translation>
    </message>
    <message id="674">
        <source>同时打开图像及报告</source>
        <translation>Open Images and Report</translation>
    </message>
    <message id="675">
        <source>展开下级</source>
        <translation>Expand Below</translation>
    </message>
    <message id="676">
        <source>自动刷新</source>
        <translation>Auto Refresh</translation>
    </message>
    <message id="677">
        <source>刷新间隔：</source>
        <translation>Refresh interval:</translation>
    </message>
    <message id="678">
        <source>系统激活时自动刷新</source>
        <translation>Refresh when the program is activated</translation>
    </message>
    <message id="679">
        <source>双击动作</source>
        <translation>Double-Click Action</translation>
    </message>
    <message id="680">
        <source>秒</source>
        <translation>seconds</translation>
    </message>
    <message id="681">
        <source>清除光盘图像</source>
        <translation>Clear Disc Images</translation>
    </message>
    <message id="682">
        <source>起始光盘号：</source>
        <translation>First disc No.:</translation>
    </message>
    <message id="683">
        <source>结束光盘号：</source>
        <translation>Last disc No.:</translation>
    </message>
    <message id="684">
        <source>病人信息</source>
        <translation>Patient Information</translation>
    </message>
    <message id="685">
        <source>系统参数配置(&amp;P)...</source>
        <translation>System Settings (&amp;P)...</translation>
    </message>
    <message id="686">
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message id="687">
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message id="690">
        <source>数据库连接失败：%s</source>
        <translation>Database connection failed: %s</translation>
    </message>
    <message id="691">
        <source>Stowmark 档案管理&#13;&#10;工作站：%s</source>
        <translation>Stowmark Archive Manager&#13;&#10;Workstation: %s</translation>
    </message>
    <message id="692">
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message id="693">
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message id="32776">
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message id="32778">
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message id="32779">
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message id="32780">
        <source>向上</source>
        <translation>Up</translation>
    </message>
    <message id="32785">
        <source>条件查询(&amp;Q)...</source>
        <translation>Condition &amp;Query...</translation>
    </message>
    <message id="32786">
        <source>图像</source>
        <translation>Images</translation>
    </message>
    <message id="32790">
        <source>系统维护(&amp;C)...</source>
        <translation>System Maintenance (&amp;C)...</translation>
    </message>
    <message id="32799">
        <source>报告</source>
        <translation>Report</translation>
    </message>
    <message id="32801">
        <source>读取RIS病人信息(R)</source>
        <translation>Read RIS Patient Information</translation>
    </message>
    <message id="32803">
        <source>取消条件(&amp;E)</source>
        <translation>Cl&amp;ear Conditions</translation>
    </message>
    <message id="32805">
        <source>图像扫描</source>
        <translation>Image Scanning</translation>
    </message>
    <message id="32806">
        <source>视频采集</source>
        <translation>Video Capture</translation>
    </message>
    <message id="32807">
        <source>统计分析</source>
        <translation>Statistics</translation>
    </message>
    <message id="32816">
        <source>光盘刻录(&amp;W)</source>
        <translation>Disc Burning (&amp;W)</translation>
    </message>
    <message id="32817">
        <source>读取HIS病人信息(&amp;H)</source>
        <translation>Read &amp;HIS Patient Information</translation>
    </message>
    <message id="32825">
        <source>展开下级(&amp;E)</source>
        <translation>&amp;Expand Below</translation>
    </message>
    <message id="57344">
        <source>Stowmark</source>
        <translation>Stowmark</translation>
    </message>
    <message id="59408">
        <source>小图标(&amp;M)</source>
        <translation>S&amp;mall Icons</translation>
    </message>
    <message id="59409">
        <source>大图标(&amp;G)</source>
        <translation>Lar&amp;ge Icons</translation>
    </message>
    <message id="59410">
        <source>列表(&amp;L)</source>
        <translation>&amp;List</translation>
    </message>
    <message id="59411">
        <source>详细资料(&amp;D)</source>
        <translation>&amp;Details</translation>
    </message>
</context>
</TS>
